/*
 * Adapts cminpack's lmdif and lmder to the control record and callback types of the fitting code.
 * A caller selects the precision, fills the control record from it, then minimises; both entry
 * points lead to one routine, which passes the callbacks through a small problem record and
 * translates the outcome. The precision choice and the work arrays belong to the thread, so fits
 * on different threads share neither.
 */
#include "methods/fitting/LeastSquares_p.h"

#include "model/numerics/VectorState.h"

#include <cminpack.h>

#include <cmath>
#include <vector>

namespace tp {

namespace {

constexpr lm_machine_constants doubleConstants{2.220446049250313e-16, 2.2250738585072014e-308,
                                               1.4916681462400413e-154, 1.3407807929942596e+154};
constexpr lm_machine_constants singleConstants{1.1920928955078125e-07, 1.1754943508222875e-38,
                                               1.0842021724855044e-19, 1.844674352395373e+19};

// Each thread starts with the double set, and a switch to single lasts on that thread until it is
// switched back.
thread_local const lm_machine_constants* currentConstants = &doubleConstants;

struct Problem {
    lm_evaluate_ftype evaluate;
    lm_jacobian_ftype jacobian;
    void* data;
};

// cminpack ends the fit when a callback returns a negative number, so only a negative info stops
// it; positive values are ignored.
int residuals(void* p, int m, int, const double* x, double* fvec, int)
{
    const auto* problem = static_cast<const Problem*>(p);
    int info = 0;
    problem->evaluate(x, m, fvec, problem->data, &info);
    return info < 0 ? -1 : 0;
}

int residualsOrJacobian(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac, int iflag)
{
    const auto* problem = static_cast<const Problem*>(p);
    // lmder asks for the Jacobian with iflag 2 and for residuals otherwise; the Jacobian function
    // has no way to stop the fit.
    if (iflag == 2) {
        problem->jacobian(x, m, n, fjac, ldfjac, problem->data);
        return 0;
    }
    int info = 0;
    problem->evaluate(x, m, fvec, problem->data, &info);
    return info < 0 ? -1 : 0;
}

// Work arrays of lmdif, kept per thread so repeated fits (bootstraps) do not allocate.
struct Workspace {
    std::vector<double> values;
    std::vector<int> pivots;
};
// A residual function must not start another fit on its own thread, as that would overwrite the
// arrays of the running one.
thread_local Workspace workspace;

}  // namespace

void lm_use_double_precision() { currentConstants = &doubleConstants; }
void lm_use_single_precision() { currentConstants = &singleConstants; }
const lm_machine_constants& lm_current_machine_constants() { return *currentConstants; }

void lm_initialize_control(lm_control_type* control)
{
    // Read from the set current at this moment, so the precision must be chosen before this call:
    // about 6.7e-15 for double, 3.6e-6 for single.
    const double tolerance = 30.0 * currentConstants->machep;
    control->ftol = tolerance;
    control->xtol = tolerance;
    control->gtol = tolerance;
    control->epsilon = tolerance;
    control->stepbound = 100.0;
    control->fnorm = 0.0;
    control->maxcall = 100;
    control->nfev = 0;
    control->info = lm_improper_input;
}

namespace {

// Runs one minimiser (lmdif when the problem has no Jacobian, else lmder) on this thread's work
// arrays and fills the control record's results.
void minimise(int m_dat, int n_par, double* par, const Problem& problem, lm_print_ftype printout,
              lm_control_type* control)
{
    clearUpperVectorState();
    control->nfev = 0;
    control->fnorm = 0.0;
    // MINPACK needs at least as many residuals as parameters. This exit leaves par untouched and
    // skips the progress function.
    if (m_dat < 1 || n_par < 1 || m_dat < n_par || !problem.evaluate) {
        control->info = lm_improper_input;
        return;
    }
    const size_t m = size_t(m_dat);
    const size_t n = size_t(n_par);
    Workspace& w = workspace;
    // One block holds all the arrays, and the pointers below must follow the same order and sizes:
    // 10 residuals and 3 parameters take 10 + 30 + 3 + 3 + 9 + 10 = 65 doubles.
    w.values.resize(m /*fvec*/ + m * n /*fjac*/ + n /*diag*/ + n /*qtf*/ + 3 * n /*wa1-3*/ + m /*wa4*/);
    w.pivots.resize(n);
    double* fvec = w.values.data();
    double* fjac = fvec + m;
    double* diag = fjac + m * n;
    double* qtf = diag + n;
    double* wa1 = qtf + n;
    double* wa2 = wa1 + n;
    double* wa3 = wa2 + n;
    double* wa4 = wa3 + n;

    // With the default maxcall of 100, a fit of 3 parameters may use 400 evaluations.
    const int budget = control->maxcall * (n_par + 1);
    int info = 0;
    if (problem.jacobian) {
        int jacobians = 0;
        info = lmder(residualsOrJacobian, const_cast<Problem*>(&problem), m_dat, n_par, par, fvec, fjac, m_dat,
                     control->ftol, control->xtol, control->gtol, budget, diag, 1, control->stepbound, 0,
                     &control->nfev, &jacobians, w.pivots.data(), qtf, wa1, wa2, wa3, wa4);
    } else {
        info = lmdif(residuals, const_cast<Problem*>(&problem), m_dat, n_par, par, fvec, control->ftol,
                     control->xtol, control->gtol, budget, control->epsilon, diag, 1, control->stepbound, 0,
                     &control->nfev, fjac, m_dat, w.pivots.data(), qtf, wa1, wa2, wa3, wa4);
    }
    if (printout)
        printout(n_par, par, m_dat, fvec, problem.data, -1, 0, control->nfev);
    control->fnorm = enorm(m_dat, fvec);
    // Codes 0 to 8 are MINPACK's own and pass unchanged; a negative one comes from a callback that
    // stopped the fit.
    control->info = info < 0 ? lm_stopped : info;

    bool finite = std::isfinite(control->fnorm);
    for (size_t i = 0; i < n; ++i)
        finite = finite && std::isfinite(par[i]);
    // A stopped fit keeps its code even when its numbers are not finite, so the caller can still
    // tell why it ended.
    if (!finite && control->info != lm_stopped && control->info != lm_improper_input)
        control->info = lm_not_a_number;
}

}  // namespace

void lm_minimize(int m_dat, int n_par, double* par, lm_evaluate_ftype evaluate,
                 lm_print_ftype printout, void* data, lm_control_type* control)
{
    // The null Jacobian is what selects lmdif and its forward differences.
    minimise(m_dat, n_par, par, Problem{evaluate, nullptr, data}, printout, control);
}

void lm_minimize_with_jacobian(int m_dat, int n_par, double* par, lm_evaluate_ftype evaluate,
                               lm_jacobian_ftype jacobian, lm_print_ftype printout, void* data,
                               lm_control_type* control)
{
    minimise(m_dat, n_par, par, Problem{evaluate, jacobian, data}, printout, control);
}

bool lm_converged(const lm_control_type& control)
{
    // An exhausted budget counts as failure even though par then holds the last accepted values.
    switch (control.info) {
    case lm_converged_ftol:
    case lm_converged_xtol:
    case lm_converged_both:
    case lm_converged_gtol:
    case lm_limit_ftol:
    case lm_limit_xtol:
    case lm_limit_gtol:
        return std::isfinite(control.fnorm);
    default:
        return false;
    }
}

}  // namespace tp
