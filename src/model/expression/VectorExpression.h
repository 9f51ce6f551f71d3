#pragma once
// Per-pixel evaluation of the expression language: every value is a number or an image (one
// float per pixel, row by row), and every operator and function works on images element by
// element. The caller registers its pixel coordinates (x, y, r, theta) and output planes (z, za, zr,
// zg, zb) as image variables; assignments to them fill the caller's arrays.
//
// Each statement is read once into a small program that runs tile by tile on all cores
// (VectorProgram_p.h); the results are those of the operations run one after the other over whole
// images, whatever the number of threads.
//
// Unlike the scalar form, & binds tighter than |, and any non-zero value is true. The stores
// belong to the calling thread, like those of the scalar evaluator (ExpressionEval.h), whose
// EvaluationError and setEvaluationError report the errors of both.

#include "model/values/PropertyList.h"

#include <QStringList>

#include <memory>

namespace tp {

// Evaluates text over images of width x height (out is not used: results reach the caller through
// its registered variables). clearVariables first calls vectClearAllVars(keep). Answers 0, -1
// when the last statement assigned or the text is blank, or the error code.
int vectEvaluateExpression(char* text, float* out, int width, int height, short clearVariables,
                           const QStringList& keep);

// Registers an image variable on the caller's array, which stays the caller's: the store never
// releases it. An existing variable of that name is retargeted. 0 when no slot is free.
int vectSetVariablesExpression(const char* name, float* data, quint32 count);
// Hands an image over to the store, which releases it when the variable is cleared.
int vectSetVariablesExpression(const char* name, std::unique_ptr<float[]> data, quint32 count);

// Empties the variable's slot; 1 when it existed.
int vectClearVar(const char* name);
// Empties every slot whose name begins with none of the kept names, except the pixel and output
// variables x, y, r, theta, z, za, zr, zg and zb, which only lose their touched flag.
void vectClearAllVars(const QStringList& keep);

// Names of the used slots in slot order.
Array VectVariablesExpression();
// Address of a number variable's value or an image variable's array, or null.
float* vectGetVariablesExpression(const char* name);
// 0 for no variable, 1 for a number, the element count for an image.
quint32 vectGetVariableSize(const char* name);
// 1 when the variable was assigned since it was last cleared.
int vectIsVarTouched(const char* name);

// Every word of the language mapped to itself (functions, constants, pixel and output variables).
Dictionary DictionaryExpression();

// Writes the 50 slots to standard output, one line each (a diagnostic).
void vectInfoVariablesExpression();

}  // namespace tp
