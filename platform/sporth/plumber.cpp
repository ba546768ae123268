#include "platform/sporth/plumber.hpp"

#include <charconv>
#include <cstdio>
#include <memory>

#include "platform/audiotoolbox/TakePending.hpp"
#include "platform/sporth/sporth_program.hpp"

namespace {

std::string positioned(const plumber_step& s, const std::string& what) {
    return "Sporth: " + what + " at line " + std::to_string(s.line) + ", column " + std::to_string(s.column);
}

void report(plumber_data* pd, const std::string& message) {
    pd->lastError = message;
    if (pd->log)
        pd->log(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

// A stand-in interpreter for passes off the render thread: the real one's functions, sample rate
// and registers, but its own mode, random generator and register copies, so nothing the render
// thread uses is written.
struct Scratch {
    // Declared before pd, which points to it: members are destroyed in reverse order, so sp is
    // still there while pd cleans up.
    sp_data sp;
    plumber_data pd;
    Scratch(const plumber_data& from, int mode) {
        if (from.sp) {
            sp.sr = from.sp->sr;
            sp.nchan = from.sp->nchan;
        }
        pd.sp = &sp;
        pd.mode = mode;
        pd.functions = from.functions;
        // Each register is copied whole, but the set is no snapshot: the render thread may write
        // between two loads.
        for (int i = 0; i < PLUMBER_REGISTERS; ++i) pd.p[i].store(from.p[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
};

// Takes ownership of prog and accepts null. Steps without the created mark are skipped, so a
// program whose init pass stopped half way releases just the steps that were made.
void destroyProgram(plumber_data* pd, plumber_program* prog) {
    if (!prog) return;
    // Host functions are told in mode 3 on a stand-in, made only when the program calls one.
    std::unique_ptr<Scratch> scratch;
    const sporth_word* words = sporth_words();
    for (auto& s : prog->steps) {
        if (s.kind != plumber_step::Word || !s.created || !words[s.word].destroy) continue;
        if (!scratch && s.word == sporth_fe_word()) scratch = std::make_unique<Scratch>(*pd, PLUMBER_DESTROY);
        words[s.word].destroy(scratch ? &scratch->pd : pd, s);
    }
    // Tables go after the steps, because steps may hold table records.
    for (auto& t : prog->tables) sp_ftbl_destroy(&t.ft);
    delete prog;
}

void collectRetired(plumber_data* pd) {
    // The exchange empties the slot in one move, so plumber_swap can fill it again at once. The
    // acquire side makes the render thread's last writes to the old program visible before it is
    // destroyed.
    for (auto& slot : pd->retired) destroyProgram(pd, slot.exchange(nullptr, std::memory_order_acq_rel));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The closing zero counts as an end, which stops the scan at the end of the text. Parentheses and
// quotes need no blank before them: "2)" is the token "2" and then ")".
bool endsToken(char c) { return isBlank(c) || c == '(' || c == ')' || c == '"' || c == '\0'; }

// Text to steps; false with `error` set for an unknown word, an open text or an unbalanced
// parenthesis.
bool parse(const char* text, plumber_program& prog, std::string& error) {
    std::uint32_t line = 1, column = 1;
    const char* p = text;
    int depth = 0;
    std::uint32_t openLine = 0, openColumn = 0;
    auto advance = [&](const char* to) {
        for (; p < to; ++p) {
            if (*p == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    };
    auto at = [&](std::uint32_t l, std::uint32_t c) {
        return " at line " + std::to_string(l) + ", column " + std::to_string(c);
    };
    while (*p) {
        if (isBlank(*p)) {
            advance(p + 1);
            continue;
        }
        plumber_step step;
        step.line = line;
        step.column = column;
        if (*p == '(') {
            // Parentheses make no steps; they are only checked for balance. The place kept is that
            // of the outermost open one: "(1) (2" reports column 5, since the depth was back at 0
            // before it.
            if (depth++ == 0) {
                openLine = line;
                openColumn = column;
            }
            advance(p + 1);
            continue;
        }
        if (*p == ')') {
            if (--depth < 0) {
                error = "Sporth: unbalanced parenthesis \")\"" + at(line, column);
                return false;
            }
            advance(p + 1);
            continue;
        }
        if (*p == '"') {
            // Everything up to the next quote belongs to the text, line breaks and parentheses
            // included; there is no escape sign.
            const char* end = p + 1;
            while (*end && *end != '"') ++end;
            if (!*end) {
                error = "Sporth: unterminated text" + at(line, column);
                return false;
            }
            prog.texts.emplace_back(p + 1, end);
            step.kind = plumber_step::String;
            advance(end + 1);
            prog.steps.push_back(step);
            continue;
        }
        const char* end = p;
        while (!endsToken(*end)) ++end;
        const std::string_view token(p, static_cast<std::size_t>(end - p));
        // "_name" is short for a quoted text without blanks. A lone "_" goes on to the number and
        // word lookup.
        if (token[0] == '_' && token.size() > 1) {
            prog.texts.emplace_back(token.substr(1));
            step.kind = plumber_step::String;
        } else {
            float value = 0.0f;
            const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
            // The number must fill the whole token. "1foo" stops after the 1 and is looked up as a
            // word, as are "+" and "-", which from_chars refuses.
            if (ec == std::errc() && ptr == token.data() + token.size()) {
                step.kind = plumber_step::Float;
                step.value = value;
            } else if (ec == std::errc::result_out_of_range && ptr == token.data() + token.size()) {
                error = "Sporth: number out of range \"" + std::string(token) + "\"" + at(line, column);
                return false;
            } else {
                const int w = sporth_find_word(token);
                if (w < 0) {
                    error = "Sporth: unknown word \"" + std::string(token) + "\"" + at(line, column);
                    return false;
                }
                step.kind = plumber_step::Word;
                step.word = static_cast<std::uint16_t>(w);
            }
        }
        advance(end);
        prog.steps.push_back(step);
    }
    if (depth > 0) {
        error = "Sporth: unbalanced parenthesis \"(\"" + at(openLine, openColumn);
        return false;
    }
    // Texts are stored in a deque: their addresses hold from here on.
    std::size_t t = 0;
    // Texts and String steps were added in the same order, so the n-th String step takes the n-th
    // text. Adding one without the other would shift all later texts.
    for (auto& s : prog.steps)
        if (s.kind == plumber_step::String) s.text = prog.texts[t++].data();
    return true;
}

// A null text compiles to the empty list of steps. The program returned has no modules yet;
// initialise must run before its first sample.
std::unique_ptr<plumber_program> compile(const char* text, std::string& error) {
    auto prog = std::make_unique<plumber_program>();
    if (!parse(text ? text : "", *prog, error)) return nullptr;
    return prog;
}

// The init pass on `pd` (the real interpreter when nothing renders, else a stand-in).
bool initialise(plumber_data* pd, plumber_program& prog, std::string& error) {
    const sporth_word* words = sporth_words();
    sporth_stack& stack = prog.stack;
    stack = sporth_stack{};
    sporth_ctx c{pd, &prog, &stack, &error};
    for (auto& s : prog.steps) {
        // The stack counts its refusals instead of stopping, so a rise of the counter during a
        // step is how the failure is noticed and tied to that step's place.
        const int errorsBefore = stack.error;
        if (s.kind == plumber_step::Float) {
            sporth_stack_push_float(&stack, s.value);
        } else if (s.kind == plumber_step::String) {
            sporth_stack_push_string(&stack, &s.text);
        } else {
            const sporth_word& w = words[s.word];
            if (sporth_check_args(&stack, w.args) != SPORTH_OK) {
                // The signature has one letter per argument. For "1 +" the stack holds 1 value
                // against the 2 of "ff", so arguments are missing; for "1 \"x\" +" it holds 2, so
                // a kind must be wrong.
                const bool few = static_cast<std::size_t>(stack.pos) < std::char_traits<char>::length(w.args);
                error = positioned(s, std::string(few ? "too few arguments for \"" : "wrong kind of argument for \"") +
                                          w.name + "\" (it takes " + w.args + ")");
                return false;
            }
            if (w.create && !w.create(c, s)) {
                error = positioned(s, "\"" + std::string(w.name) + "\": " + error);
                return false;
            }
            // Marked before the checks below, so a step whose custom function fails still gets its
            // destroy call.
            s.created = true;
            if (w.pure) {
                w.compute(c, s);
            } else {
                // Keeps the stack as deep as a real sample would: "440 0.5 sine" goes from 2
                // values to 0 and then to 1. The argument check above ensures that pos cannot drop
                // below 0.
                stack.pos -= static_cast<int>(std::char_traits<char>::length(w.args));
                for (int i = 0; i < w.nout; ++i) sporth_stack_push_float(&stack, 0.0f);
            }
            // Must come before the general check, which would report a failed custom function as a
            // full stack.
            if (s.word == sporth_fe_word() && stack.error > errorsBefore) {
                error = positioned(s, "the custom function called by \"fe\" failed");
                return false;
            }
        }
        if (stack.error > errorsBefore) {
            error = positioned(s, "more than 32 values on the stack");
            return false;
        }
    }
    // Drops the placeholder values and the error count. Sample passes reset only pos, so errors
    // counted from here on add up.
    stack = sporth_stack{};
    prog.ready = true;
    return true;
}

}  // namespace

plumber_data::plumber_data() {
    for (auto& r : p) r.store(0.0f, std::memory_order_relaxed);
    for (auto& r : retired) r.store(nullptr, std::memory_order_relaxed);
    program = new plumber_program;
    program->ready = true;
}

// plumber_clean leaves a fresh empty program behind, which still has to be deleted.
plumber_data::~plumber_data() { plumber_clean(this); delete program; }

int plumber_register(plumber_data*) { return SPORTH_OK; }

int plumber_init(plumber_data* pd) {
    plumber_clean(pd);
    // Zeroed after the clean, so custom functions told of their destruction still read the old
    // registers.
    for (auto& r : pd->p) r.store(0.0f, std::memory_order_relaxed);
    pd->mode = PLUMBER_INIT;
    return SPORTH_OK;
}

// Between the destroy and the new program, pd->program points to freed memory, so no thread may
// compute or swap during the call. Host functions must be registered again afterwards.
int plumber_clean(plumber_data* pd) {
    destroyProgram(pd, pd->pending.exchange(nullptr, std::memory_order_acq_rel));
    collectRetired(pd);
    // Destroying needs the function table no longer; the program may still name it.
    destroyProgram(pd, pd->program);
    pd->program = new plumber_program;
    pd->program->ready = true;
    pd->functions.clear();
    return SPORTH_OK;
}

int plumber_ftmap_add_function(plumber_data* pd, const char* name, plumber_dyn_func fun, void* ud) {
    if (!name || !fun) return SPORTH_NOTOK;
    pd->functions.push_back({name, fun, ud});
    return SPORTH_OK;
}

// Finds only errors of the text itself; wrong arguments show up in the init pass that must follow.
// The old program is gone even when the new text is bad.
int plumber_parse_string(plumber_data* pd, const char* text) {
    std::string error;
    auto prog = compile(text, error);
    destroyProgram(pd, pd->program);
    if (!prog) {
        report(pd, error);
        pd->program = new plumber_program;
        pd->program->ready = true;
        return SPORTH_NOTOK;
    }
    pd->program = prog.release();
    pd->lastError.clear();
    return SPORTH_OK;
}

int plumber_compute(plumber_data* pd, int mode) {
    plumber_program* prog = pd->program;
    if (mode == PLUMBER_INIT) {
        // Also the path after a failed parse: the empty program is ready, so mode 1 answers
        // SPORTH_OK and the caller must look at the parse result too.
        if (prog->ready) return SPORTH_OK;
        pd->mode = PLUMBER_INIT;
        std::string error;
        const bool ok = initialise(pd, *prog, error);
        pd->mode = PLUMBER_COMPUTE;
        if (!ok) {
            report(pd, error);
            destroyProgram(pd, prog);
            pd->program = new plumber_program;
            pd->program->ready = true;
            return SPORTH_NOTOK;
        }
        return SPORTH_OK;
    }
    pd->mode = PLUMBER_COMPUTE;
    if (!prog->ready) return SPORTH_NOTOK;
    const sporth_word* words = sporth_words();
    sporth_stack* stack = &prog->stack;
    // Discards what the last sample left, so programs that leave values do not fill the stack over
    // time.
    stack->pos = 0;
    sporth_ctx c{pd, prog, stack, nullptr};
    for (auto& s : prog->steps) {
        switch (s.kind) {
            case plumber_step::Float:
                sporth_stack_push_float(stack, s.value);
                break;
            case plumber_step::String:
                sporth_stack_push_string(stack, &s.text);
                break;
            case plumber_step::Word:
                words[s.word].compute(c, s);
                break;
        }
    }
    return SPORTH_OK;
}

int plumber_recompile_string_v2(plumber_data* pd, const char* text, void* ud,
                                int (*callback)(plumber_data* pd, void* ud)) {
    pd->functions.clear();
    if (callback) callback(pd, ud);
    std::string error;
    auto prog = compile(text, error);
    bool ok = prog != nullptr;
    if (ok) {
        Scratch scratch(*pd, PLUMBER_INIT);
        ok = initialise(&scratch.pd, *prog, error);
        // Released to destroyProgram so that the steps created before the failure get their
        // destroy call.
        if (!ok) destroyProgram(pd, prog.release());
    }
    if (!ok) {
        report(pd, error);
        std::fprintf(stderr, "Did not recompile...\n");
        return SPORTH_NOTOK;
    }
    pd->lastError.clear();
    // Makes room before publishing. With one thread recompiling, at most two programs can retire
    // until the next collection: one replaced by the program already waiting, one by the new
    // program.
    collectRetired(pd);
    // A program published before and never taken was never run: it can go at once.
    destroyProgram(pd, pd->pending.exchange(prog.release(), std::memory_order_acq_rel));
    return SPORTH_OK;
}

void plumber_swap(plumber_data* pd) {
    plumber_program* next = takePending<plumber_program*>(pd->pending, nullptr);
    if (!next) return;
    plumber_program* old = pd->program;
    pd->program = next;
    for (auto& slot : pd->retired) {
        // Reset for each slot, because a failed exchange writes the slot's content into it.
        plumber_program* expected = nullptr;
        if (slot.compare_exchange_strong(expected, old, std::memory_order_acq_rel)) return;
    }
    // Every slot full: the caller never collected. Keeping the old one alive beats freeing here.
}

// The stack is part of the program, so the pointer must be fetched again after a swap, parse or
// clean.
sporth_stack* plumber_stack(plumber_data* pd) { return &pd->program->stack; }

sp_ftbl* plumber_program::table(std::string_view name) const {
    for (const auto& t : tables)
        if (t.name == name) return t.ft;
    return nullptr;
}

// Accepts 1 to 16777216 points. A known name with the same or a smaller size returns the table as
// it is, old points included.
sp_ftbl* plumber_program::declareTable(sp_data* sp, std::string_view name, std::size_t size) {
    if (size < 1 || size > (1u << 24)) return nullptr;
    for (auto& t : tables) {
        if (t.name != name) continue;
        // Grown in place: steps made before hold the table record, not its points.
        if (size > t.ft->size) {
            // The parentheses zero the new points: a table grown from 1 to 3 points keeps the
            // first and reads 0 in the other two.
            auto* points = new SPFLOAT[size]();
            for (std::size_t i = 0; i < t.ft->size; ++i) points[i] = t.ft->tbl[i];
            if (t.ft->owns) delete[] t.ft->tbl;
            t.ft->tbl = points;
            t.ft->size = size;
            t.ft->owns = true;
        }
        return t.ft;
    }
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, size);
    tables.reserve(tables.size() + 1);
    tables.push_back({std::string(name), ft});
    return ft;
}
