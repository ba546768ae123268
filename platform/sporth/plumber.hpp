#pragma once
// The stack-language interpreter. A program text compiles (`plumber_parse_string`) into a flat
// list of steps; the init pass (`plumber_compute` in mode 1) checks every word's arguments and
// makes its modules, tables and call sites, and each sample pass (mode 2) only runs the steps: no
// allocation, lock or text work. Both passes before the first sample run on the caller's thread.
//
// A running program is replaced by `plumber_recompile_string_v2`, which compiles and initialises
// the new one on the caller's thread without touching the running one, and leaves it in one atomic
// slot; the render thread takes it at its next segment (`plumber_swap`), and the old program is
// destroyed (custom words in mode 3) by the next recompile or `plumber_clean`, off the render
// thread. A bad text is reported through `log` with the word and its line and column, and the
// running program plays on.
//
// Decided here: the init pass pushes 0 for the results of modules (their first real sample is the
// first sample pass), while plain arithmetic, stack and register words run for real; a table
// declared twice keeps the larger size; a table read or write outside the table reads 0 or writes
// nothing; registers and indexes outside 0...15 read 0 and write nothing.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/soundpipe/sp_base.hpp"
#include "platform/sporth/sporth_stack.hpp"

// Modes of custom functions (create, initialise, compute, destroy); plumber_compute takes 1 or 2.
constexpr int PLUMBER_CREATE = 0;
constexpr int PLUMBER_INIT = 1;
constexpr int PLUMBER_COMPUTE = 2;
constexpr int PLUMBER_DESTROY = 3;
constexpr int PLUMBER_REGISTERS = 16;

struct plumber_data;
struct plumber_program;

// A host function called by «... _name fe»: it works on `stack` and keeps its state in the call
// site's slot `*ud`, which starts as the registered user data. Answers SPORTH_OK or SPORTH_NOTOK.
using plumber_dyn_func = int (*)(plumber_data* pd, sporth_stack* stack, void** ud);

struct plumber_function {
    std::string name;
    plumber_dyn_func fun = nullptr;
    void* ud = nullptr;
};

struct plumber_data {
    plumber_data();
    ~plumber_data();
    plumber_data(const plumber_data&) = delete;
    plumber_data& operator=(const plumber_data&) = delete;

    sp_data* sp = nullptr;  // not owned
    // Whole-value registers: the render thread writes them while another thread may read.
    std::atomic<SPFLOAT> p[PLUMBER_REGISTERS];
    int mode = PLUMBER_COMPUTE;
    std::vector<plumber_function> functions;
    // Where compile errors go (one line each); standard error when empty.
    std::function<void(const std::string&)> log;
    // The last compile error, "" after a success.
    std::string lastError;

    plumber_program* program = nullptr;  // the one the render thread runs; never null
    std::atomic<plumber_program*> pending{nullptr};
    std::atomic<plumber_program*> retired[4];
};

int plumber_register(plumber_data* pd);
// Forgets every program and function and zeroes the registers; not while rendering.
int plumber_init(plumber_data* pd);
int plumber_clean(plumber_data* pd);
int plumber_ftmap_add_function(plumber_data* pd, const char* name, plumber_dyn_func fun, void* ud);
// Compiles `text` as the program to run (its init pass is mode 1); not while rendering. A bad text
// leaves the empty program.
int plumber_parse_string(plumber_data* pd, const char* text);
// Mode 1: the init pass of a program not yet initialised; mode 2: one sample of the program. The
// results are left on `plumber_stack(pd)`, the last pushed on top.
int plumber_compute(plumber_data* pd, int mode);
// Clears the function table, lets `callback` register functions (it answers SPORTH_OK), then
// compiles and initialises `text` for the render thread to take. On failure it prints
// "Did not recompile..." and the program in use stays.
int plumber_recompile_string_v2(plumber_data* pd, const char* text, void* ud,
                                int (*callback)(plumber_data* pd, void* ud));
// Render thread, at a segment boundary: takes a recompiled program if one waits.
void plumber_swap(plumber_data* pd);
sporth_stack* plumber_stack(plumber_data* pd);
