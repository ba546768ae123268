#pragma once
// Inside the interpreter: a compiled program and the word table its steps index.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sporth/plumber.hpp"

struct plumber_step {
    enum Kind : std::uint8_t { Float, String, Word };
    Kind kind = Float;
    bool created = false;  // its init ran: destroy it
    std::uint16_t word = 0;
    SPFLOAT value = 0.0f;
    char* text = nullptr;  // a literal, owned by the program
    void* state = nullptr;  // the word's module, table or call site
    void* ud = nullptr;
    plumber_dyn_func fun = nullptr;
    std::uint32_t line = 1, column = 1;
};

struct plumber_table {
    std::string name;
    sp_ftbl* ft = nullptr;
};

struct plumber_program {
    std::vector<plumber_step> steps;
    std::deque<std::string> texts;  // stable storage for the literals
    std::vector<plumber_table> tables;
    sporth_stack stack;
    bool ready = false;  // initialised without error

    sp_ftbl* table(std::string_view name) const;
    // Declares a table or grows one declared before; null for a size out of range.
    sp_ftbl* declareTable(sp_data* sp, std::string_view name, std::size_t size);
};

struct sporth_ctx {
    plumber_data* pd;
    plumber_program* prog;
    sporth_stack* stack;
    std::string* error;  // set by a failing create; null in the sample pass
};

struct sporth_word {
    const char* name;
    const char* args;  // kinds required on the stack, the top last
    int nout;          // results (for the init pass of modules)
    // Makes the step's state; may read (not pop) its arguments. False: `*c.error` says why.
    bool (*create)(sporth_ctx& c, plumber_step& s);
    void (*compute)(sporth_ctx& c, plumber_step& s);
    void (*destroy)(plumber_data* pd, plumber_step& s);
    bool pure;  // no module: the init pass runs it as the sample pass does
};

const sporth_word* sporth_words();
std::size_t sporth_word_count();
int sporth_find_word(std::string_view name);  // -1 when unknown
int sporth_fe_word();                          // the host-function word
