#pragma once
// Struck metal bar: the stiff-bar equation u_tt = -K^2 u_xxxx + 2b u_txx - 2 sigma u_t on a bar
// of unit length, solved by the explicit finite-difference scheme on the coarsest stable grid for
// the stiffness K and high-frequency loss b given to init (about 85 points for K = 3). Each end
// has its boundary condition: 1 clamped, 2 pivoting (simply supported), 3 free; decided here:
// other values are rounded to the nearest of these and held to 1..3. `T30` is the time in seconds
// over which the bar's ring falls by 30 dB (the loss b shortens the highest modes further); a
// trigger strikes the bar at `pos` (0..1 along it) with a raised-cosine profile `wid` wide and
// strength `vel` (0..1000; 500 peaks near 0.5). The output is the bar's velocity at a pick-up
// that sweeps between 0.2 and 0.8 of the length `scan` times a second (at rest at 0.8 for 0).
// init allocates the grid; compute allocates nothing.
#include <vector>

#include "platform/soundpipe/sp_base.hpp"

struct sp_bar {
    SPFLOAT bcL = 1.0f;
    SPFLOAT bcR = 1.0f;
    SPFLOAT T30 = 3.0f;
    SPFLOAT scan = 0.25f;
    SPFLOAT pos = 0.2f;
    SPFLOAT vel = 500.0f;
    SPFLOAT wid = 0.05f;
    // Internal state.
    int N = 0;  // grid intervals
    double mu2 = 0.0, nu = 0.0, dt = 0.0;
    std::vector<double> u[3];  // next, current, previous; two ghost points at each end
    int current = 1;
    double scanPhase = 0.0;
    SPFLOAT t30Seen = -1.0f;
    double loss = 0.0;  // sigma * dt
};

int sp_bar_create(sp_bar** p);
int sp_bar_destroy(sp_bar** p);
int sp_bar_init(sp_data* sp, sp_bar* p, SPFLOAT iK, SPFLOAT ib);
int sp_bar_compute(sp_data* sp, sp_bar* p, SPFLOAT* trig, SPFLOAT* out);
