#pragma once

#include <string>

namespace orbisk::replies {

// Rounds half to even at the given number of decimals, deciding on the
// number's 15-significant-digit decimal form: 298.15 to one decimal is 298.2
// (the binary value lies just below .15), 0.125 to two is 0.12, 2.5 to none
// is 2. -0 comes back as 0.
double roundHalfEven(double x, int decimals);

// The number's 15-significant-digit shortest form with a point and an upper
// case exponent: "12.5", "0.25", "1.5E-05", "1E+15"; -0 is "0".
std::string decimalForm(double x);

} // namespace orbisk::replies
