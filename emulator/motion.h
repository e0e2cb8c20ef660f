// The attitude the emulated sensor goes through: a slow, smooth turning in
// the hand, or one fixed attitude.
#ifndef ORBSIM_MOTION_H
#define ORBSIM_MOTION_H

#include "emulator/orbsim_math.h"

namespace orbsim {

class Motion {
public:
    // Attitude t seconds after the start: roll swings over +-25 degrees
    // (period 6 s), pitch over +-15 degrees (8.5 s), yaw turns all the way
    // round every 15 s with a wobble. At t = 0 it equals stillAttitude().
    static Euler at(double t);
    // The attitude of --still: roll 20, pitch -10, yaw 135 degrees.
    static Euler stillAttitude();
    // Angular rate in the sensor frame (rad/s) at time t, from the change of
    // the attitude.
    static Vec3 rate(double t);
    // The same from any attitude function, for a matrix pair h seconds
    // either side of the moment.
    static Vec3 rateFrom(const Mat3 &before, const Mat3 &after, double h);
};

} // namespace orbsim

#endif
