#pragma once
// The probabilities the fitting pipelines need: the goodness-of-fit probability of a chi-square
// value and the two-tailed probability of Student's t, with their helpers. Single precision, no
// state; trouble is only logged.

namespace tp {

// ln Gamma(x) for x > 0 (Lanczos, computed in double precision).
float gammln(float x);
// Regularised lower incomplete gamma P(a, x) by its series; writes ln Gamma(a) first. False (with
// P unwritten) when the series does not converge within its term budget.
bool gser(float* gamser, float a, float x, float* gln);
// Regularised upper incomplete gamma Q(a, x) by its continued fraction; writes ln Gamma(a).
void gcf(float* gammcf, float a, float x, float* gln);
// Q(a, x) = 1 - P(a, x); 0 (logged) for x < 0 or a <= 0.
float gammq(float a, float x);
// The continued fraction of the incomplete beta function.
float betacf(float a, float b, float x);
// The regularised incomplete beta function I_x(a, b).
float betai(float a, float b, float x);
// The probability that |T| exceeds |t| for Student's t with the degrees of freedom.
float twotailed_t_distribution(float t, int degreesOfFreedom);
// The t whose two-tailed probability is p (bisection in single precision).
float tinv(float p, int degreesOfFreedom);
// (mean1 - mean2) / sqrt(sd1^2 + sd2^2).
float unpairedttest(float mean1, float sd1, float mean2, float sd2);
// Two-tailed probability of the difference of two means, with 2k degrees of freedom.
float students_t_test(float mean1, float sd1, unsigned long n1, float mean2, float sd2,
                      unsigned long n2, int k);

}  // namespace tp
