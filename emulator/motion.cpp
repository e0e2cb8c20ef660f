#include "emulator/motion.h"

#include <cmath>

namespace orbsim {

namespace {
const double kRollAmp = 25, kRollPeriod = 6.0;
const double kPitchAmp = 15, kPitchPeriod = 8.5;
const double kYawPeriod = 15.0, kYawWobble = 20, kYawWobblePeriod = 4.0;
const double kStillRoll = 20, kStillPitch = -10, kStillYaw = 135;
} // namespace

Euler Motion::stillAttitude()
{
    return {deg2rad(kStillRoll), deg2rad(kStillPitch), deg2rad(kStillYaw)};
}

Euler Motion::at(double t)
{
    // Phases chosen so that the motion starts at the still attitude.
    static const double rollPhase = std::asin(kStillRoll / kRollAmp);
    static const double pitchPhase = std::asin(kStillPitch / kPitchAmp);
    double roll = kRollAmp * std::sin(2 * kPi * t / kRollPeriod + rollPhase);
    double pitch = kPitchAmp * std::sin(2 * kPi * t / kPitchPeriod + pitchPhase);
    double yaw = kStillYaw + 360.0 * t / kYawPeriod + kYawWobble * std::sin(2 * kPi * t / kYawWobblePeriod);
    yaw = std::fmod(yaw, 360.0);
    if (yaw >= 180) yaw -= 360;
    if (yaw < -180) yaw += 360;
    return {deg2rad(roll), deg2rad(pitch), deg2rad(yaw)};
}

Vec3 Motion::rateFrom(const Mat3 &before, const Mat3 &after, double h)
{
    // C' = -[w x] C for the earth-to-sensor matrix C, so after * before^T is
    // about I - 2h [w x].
    Mat3 d = after * transpose(before);
    return {(d.m[1][2] - d.m[2][1]) / (4 * h), (d.m[2][0] - d.m[0][2]) / (4 * h),
            (d.m[0][1] - d.m[1][0]) / (4 * h)};
}

Vec3 Motion::rate(double t)
{
    const double h = 1e-4;
    return rateFrom(eulerToMat(at(t - h)), eulerToMat(at(t + h)), h);
}

} // namespace orbsim
