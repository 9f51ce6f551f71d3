#pragma once
// The Levenberg-Marquardt minimiser behind the least-squares fits: MINPACK's lmdif and lmder (from
// cminpack) under the names and control record the fitting code is written against.

namespace tp {

// The machine constants the minimiser works with. Fits of the expression language's
// single-precision results use the single set, every other fit the double set. They are held per
// thread, so fits on the analysis thread and the main thread never switch each other's set.
struct lm_machine_constants {
    double machep;      // machine epsilon
    double dwarf;       // smallest normal number
    double sqrt_dwarf;  // square root of the smallest magnitude
    double sqrt_giant;  // square root of the largest magnitude
};

void lm_use_double_precision();
void lm_use_single_precision();
const lm_machine_constants& lm_current_machine_constants();

// Outcome codes in lm_control_type::info.
enum lm_outcome : int {
    lm_improper_input = 0,
    lm_converged_ftol = 1,      // relative reduction of the sum of squares below ftol
    lm_converged_xtol = 2,      // relative change of the parameters below xtol
    lm_converged_both = 3,
    lm_converged_gtol = 4,      // residuals orthogonal to the Jacobian's columns
    lm_budget_exhausted = 5,    // maxcall x (parameters + 1) evaluations used
    lm_limit_ftol = 6,          // no further reduction possible at machine precision
    lm_limit_xtol = 7,
    lm_limit_gtol = 8,
    lm_not_a_number = 9,        // the residual norm or a parameter is not finite
    lm_stopped = 10,            // the residual function asked to stop
};

struct lm_control_type {
    double ftol;       // relative error wanted in the sum of squares
    double xtol;       // relative error wanted in the parameters
    double gtol;       // orthogonality wanted between residuals and Jacobian
    double epsilon;    // step of the forward-difference Jacobian
    double stepbound;  // initial step bound (factor)
    double fnorm;      // result: Euclidean norm of the residuals at the solution
    int maxcall;       // evaluation budget, per (parameters + 1)
    int nfev;          // result: number of evaluations
    int info;          // result: an lm_outcome
};

// The residual function: writes m_dat residuals for the parameters; setting *info negative stops.
using lm_evaluate_ftype = void (*)(const double* par, int m_dat, double* fvec, void* data, int* info);
// The progress function, called once when the minimiser ends (iflag -1).
using lm_print_ftype = void (*)(int n_par, const double* par, int m_dat, const double* fvec,
                                void* data, int iflag, int iter, int nfev);

// The Jacobian of the residuals at the parameters: fjac[i + j * ldfjac] is the derivative of
// residual i with respect to parameter j.
using lm_jacobian_ftype = void (*)(const double* par, int m_dat, int n_par, double* fjac, int ldfjac, void* data);

// Tolerances and the difference step 30 x machine epsilon of the current constants, step bound
// 100, budget 100 x (parameters + 1).
void lm_initialize_control(lm_control_type* control);

// Minimises the sum of squares of m_dat residuals over n_par parameters (updated in place).
void lm_minimize(int m_dat, int n_par, double* par, lm_evaluate_ftype evaluate,
                 lm_print_ftype printout, void* data, lm_control_type* control);

// The same with the Jacobian given by jacobian instead of forward differences (MINPACK's lmder):
// each iteration costs one residual evaluation and one Jacobian instead of n_par + 1 evaluations.
// The budget counts residual evaluations.
void lm_minimize_with_jacobian(int m_dat, int n_par, double* par, lm_evaluate_ftype evaluate,
                               lm_jacobian_ftype jacobian, lm_print_ftype printout, void* data,
                               lm_control_type* control);

// True when the outcome is a solution: a tolerance was met or no further improvement was possible
// at machine precision, with a finite residual norm.
bool lm_converged(const lm_control_type& control);

}  // namespace tp
