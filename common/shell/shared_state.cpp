#include "common/shell/shared_state.h"

namespace orbisk {

namespace {
template <class Set, int N>
double& member(Set& s, double Set::*const (&members)[N], int i)
{
    Q_ASSERT(i >= 0 && i < N);
    return s.*members[i];
}
} // namespace

double& RawSensorBitsSet::operator[](int i)
{
    static double RawSensorBitsSet::*const m[] = {
        &RawSensorBitsSet::Mag1, &RawSensorBitsSet::Mag2,     &RawSensorBitsSet::Mag3,
        &RawSensorBitsSet::Acc1, &RawSensorBitsSet::Acc2,     &RawSensorBitsSet::Acc3,
        &RawSensorBitsSet::AngRate1, &RawSensorBitsSet::AngRate2, &RawSensorBitsSet::AngRate3};
    return member(*this, m, i);
}

double& Vector3Set::operator[](int i)
{
    static double Vector3Set::*const m[] = {&Vector3Set::X, &Vector3Set::Y, &Vector3Set::Z};
    return member(*this, m, i);
}

double& QuaternionSet::operator[](int i)
{
    static double QuaternionSet::*const m[] = {&QuaternionSet::q0, &QuaternionSet::q1,
                                               &QuaternionSet::q2, &QuaternionSet::q3};
    return member(*this, m, i);
}

double& MatrixSet::operator[](int i)
{
    static double MatrixSet::*const m[] = {&MatrixSet::M11, &MatrixSet::M21, &MatrixSet::M31,
                                           &MatrixSet::M12, &MatrixSet::M22, &MatrixSet::M32,
                                           &MatrixSet::M13, &MatrixSet::M23, &MatrixSet::M33};
    return member(*this, m, i);
}

SharedState& shared()
{
    static SharedState state;
    return state;
}

void resetShared()
{
    shared() = SharedState();
}

} // namespace orbisk
