#pragma once
// The interpreter's value stack: 32 entries of a float or a text, a position and an error
// counter. A pop from an empty stack, or of the wrong kind, answers 0 (or "") and counts an
// error; a push onto a full stack is refused and counted. Nothing here allocates or locks.
#include "platform/soundpipe/sp_base.hpp"

constexpr int SPORTH_OK = 5;
constexpr int SPORTH_NOTOK = 4;
constexpr int SPORTH_STACK_SIZE = 32;
enum { SPORTH_NOTYPE = 0, SPORTH_FLOAT = 1, SPORTH_STRING = 2 };

struct sporth_stack_val {
    SPFLOAT fval = 0.0f;
    char* sval = nullptr;
    int type = SPORTH_NOTYPE;
};

struct sporth_stack {
    int pos = 0;  // entries in use; the top is stack[pos - 1]
    int error = 0;
    sporth_stack_val stack[SPORTH_STACK_SIZE];
};

inline int sporth_stack_push_float(sporth_stack* s, SPFLOAT value) {
    if (s->pos >= SPORTH_STACK_SIZE) {
        ++s->error;
        return SPORTH_NOTOK;
    }
    sporth_stack_val& v = s->stack[s->pos++];
    v.fval = value;
    v.type = SPORTH_FLOAT;
    return SPORTH_OK;
}

inline SPFLOAT sporth_stack_pop_float(sporth_stack* s) {
    if (s->pos <= 0) {
        ++s->error;
        return 0.0f;
    }
    const sporth_stack_val& v = s->stack[--s->pos];
    if (v.type != SPORTH_FLOAT) {
        ++s->error;
        return 0.0f;
    }
    return v.fval;
}

// Takes the address of the text pointer; the stack keeps the pointer, never a copy.
inline int sporth_stack_push_string(sporth_stack* s, char** str) {
    if (s->pos >= SPORTH_STACK_SIZE) {
        ++s->error;
        return SPORTH_NOTOK;
    }
    sporth_stack_val& v = s->stack[s->pos++];
    v.sval = *str;
    v.type = SPORTH_STRING;
    return SPORTH_OK;
}

inline char* sporth_stack_pop_string(sporth_stack* s) {
    static char empty[1] = "";
    if (s->pos <= 0) {
        ++s->error;
        return empty;
    }
    const sporth_stack_val& v = s->stack[--s->pos];
    if (v.type != SPORTH_STRING || !v.sval) {
        ++s->error;
        return empty;
    }
    return v.sval;
}

// SPORTH_OK when the top entries have the kinds of `types` ('f' a float, 's' a text), the last
// letter standing for the top entry; SPORTH_NOTOK otherwise. The stack is not changed.
inline int sporth_check_args(const sporth_stack* s, const char* types) {
    int n = 0;
    while (types[n]) ++n;
    if (n > s->pos) return SPORTH_NOTOK;
    for (int i = 0; i < n; ++i) {
        const int want = types[i] == 's' ? SPORTH_STRING : SPORTH_FLOAT;
        if (s->stack[s->pos - n + i].type != want) return SPORTH_NOTOK;
    }
    return SPORTH_OK;
}
