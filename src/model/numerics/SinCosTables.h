#pragma once
// Whole-degree sine and cosine tables: entry i holds the cosine and sine of i degrees. Drawing code
// reads them instead of calling the trigonometric functions per vertex.

namespace tp {

extern float cosLUT[360];
extern float sinLUT[360];

// Fills the tables; they are also filled before main, so calling it again changes nothing.
void initSinCos();

}  // namespace tp
