/*
 * Runs the shared pure decoders on the last reply bytes and copies each result into program-wide
 * fields. decode calls a decoder on shared().ReplyBytes. store then writes the envelope into
 * either the SharedState reply fields or the instantaneous fields of the one DecodedSets instance,
 * and writes the values, by position, into the target fields. Each set's operator[] maps an index
 * to a member through a static table of member pointers, so the order of that table decides which
 * field an index reaches.
 */
#include "orbdesk/views/named_decoders.h"

#include "common/replies/decoders.h"
#include "common/shell/shared_state.h"

#include <initializer_list>

using namespace orbisk;

namespace orbdesk {

namespace {

using orbisk::replies::Reply;

// N is deduced from the table's length, and the bound is only asserted, so a release build does no
// check. Example: Vector3Set's table has N = 3, and i = 2 reaches Z.
template <class Set, int N>
double& member(Set& s, double Set::*const (&members)[N], int i)
{
    Q_ASSERT(i >= 0 && i < N);
    return s.*members[i];
}

template <typename Decode, typename... Gains>
Reply decode(Decode d, Gains... gains)
{
    // Gain scales, when given, are passed on after the byte pointer and length.
    const QByteArray& b = shared().ReplyBytes;
    return d(reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size()), gains...);
}

// The envelope and the values (in reply order) into their fields.
bool store(const Reply& r, EnvelopeOf envelope, std::initializer_list<double*> targets)
{
    // An unread reply stores nothing. A read reply stores even when it is not ok, so a checksum
    // failure leaves the raw words in the fields while the result is false.
    if (!r.read) return false;
    EnvelopeFields f = envelopeFields(envelope);
    f.header = r.envelope.header;
    f.ticks = r.envelope.ticks;
    f.checksum = r.envelope.checksum;
    f.sum = r.envelope.sum;
    int i = 0;
    // The i-th target gets values[i], so each caller's list must follow the reply's value order.
    for (double* t : targets) *t = r.values[size_t(i++)];
    return r.ok;
}

bool storeVectors(const Reply& r, EnvelopeOf envelope, Vector3Set& mag, Vector3Set& acc, Vector3Set& rate)
{
    return store(r, envelope, {&mag.X, &mag.Y, &mag.Z, &acc.X, &acc.Y, &acc.Z, &rate.X, &rate.Y, &rate.Z});
}

bool storeQuaternion(const Reply& r, EnvelopeOf envelope, QuaternionSet& q)
{
    return store(r, envelope, {&q.q0, &q.q1, &q.q2, &q.q3});
}

bool storeMatrix(const Reply& r, EnvelopeOf envelope, MatrixSet& m)
{
    // Column by column: values[1] goes to M21 and values[3] goes to M12.
    return store(r, envelope, {&m.M11, &m.M21, &m.M31, &m.M12, &m.M22, &m.M32, &m.M13, &m.M23, &m.M33});
}

bool storeAngles(const Reply& r, EnvelopeOf envelope)
{
    EulerAnglesSet& e = decodedSets().EulerAngles;
    // Both modes write the one EulerAngles set; only the envelope differs.
    return store(r, envelope, {&e.Roll, &e.Pitch, &e.Yaw});
}

// Both modes fill the instantaneous field and acceleration; the rate is the mode's.
bool storeQuatVec(const Reply& r, EnvelopeOf envelope, QuaternionSet& q, Vector3Set& rate)
{
    DecodedSets& s = decodedSets();
    Vector3Set& mag = s.InstantMagField;
    Vector3Set& acc = s.InstantAccel;
    // Thirteen values: the quaternion, then the magnetic field, acceleration and rate.
    return store(r, envelope,
                 {&q.q0, &q.q1, &q.q2, &q.q3, &mag.X, &mag.Y, &mag.Z, &acc.X, &acc.Y, &acc.Z, &rate.X,
                  &rate.Y, &rate.Z});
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
    // Same column-by-column order as storeMatrix, so m[3] is M12.
    static double MatrixSet::*const m[] = {&MatrixSet::M11, &MatrixSet::M21, &MatrixSet::M31,
                                           &MatrixSet::M12, &MatrixSet::M22, &MatrixSet::M32,
                                           &MatrixSet::M13, &MatrixSet::M23, &MatrixSet::M33};
    return member(*this, m, i);
}

DecodedSets& decodedSets()
{
    // Created on first use and shared by every decoder for the program's life.
    static DecodedSets sets;
    return sets;
}

orbisk::replies::GainScales gainScales()
{
    const SharedState& s = shared();
    // Read at each call, so changed scales apply to the next decode.
    return {s.MagGainScale, s.AccelGainScale, s.GyroGainScale};
}

EnvelopeFields envelopeFields(EnvelopeOf envelope)
{
    // Instantaneous envelopes go to DecodedSets; the gyro one goes to the SharedState Reply
    // fields.
    if (envelope == EnvelopeOf::Instant) {
        DecodedSets& d = decodedSets();
        return {d.InstantReplyHeader, d.InstantReplyTicks, d.InstantReplyChecksum, d.InstantReplySum};
    }
    SharedState& s = shared();
    return {s.ReplyHeader, s.ReplyTicks, s.ReplyChecksum, s.ReplySum};
}

// Each kept for its name.
bool DecodeSensorBitsReply()
{
    RawSensorBitsSet& b = decodedSets().RawSensorBits;
    // Nine raw words, with no gain scales, into the gyro envelope fields.
    return store(decode(orbisk::replies::decodeRawBits), EnvelopeOf::Gyro,
                 {&b.Mag1, &b.Mag2, &b.Mag3, &b.Acc1, &b.Acc2, &b.Acc3, &b.AngRate1, &b.AngRate2, &b.AngRate3});
}

bool DecodeGyroVectorsReply()
{
    DecodedSets& s = decodedSets();
    // Gyro-stabilized vectors go into StabMagField, StabAccel and CompAngRate; the instantaneous
    // decoder below fills the Instant sets.
    return storeVectors(decode(orbisk::replies::decodeVectors, gainScales()), EnvelopeOf::Gyro, s.StabMagField, s.StabAccel,
                        s.CompAngRate);
}

bool DecodeInstantVectorsReply()
{
    DecodedSets& s = decodedSets();
    return storeVectors(decode(orbisk::replies::decodeVectors, gainScales()), EnvelopeOf::Instant, s.InstantMagField,
                        s.InstantAccel, s.InstantAngRate);
}

bool DecodeGyroQuaternionReply()
{
    return storeQuaternion(decode(orbisk::replies::decodeQuaternion), EnvelopeOf::Gyro, decodedSets().StabQuaternion);
}

bool DecodeInstantQuaternionReply()
{
    return storeQuaternion(decode(orbisk::replies::decodeQuaternion), EnvelopeOf::Instant, decodedSets().InstantQuaternion);
}

bool DecodeGyroMatrixReply()
{
    return storeMatrix(decode(orbisk::replies::decodeMatrix), EnvelopeOf::Gyro, decodedSets().StabMatrix);
}

bool DecodeInstantMatrixReply()
{
    return storeMatrix(decode(orbisk::replies::decodeMatrix), EnvelopeOf::Instant, decodedSets().InstantMatrix);
}

bool DecodeGyroAnglesReply()
{
    return storeAngles(decode(orbisk::replies::decodeEulerAngles), EnvelopeOf::Gyro);
}

bool DecodeInstantAnglesReply()
{
    return storeAngles(decode(orbisk::replies::decodeEulerAngles), EnvelopeOf::Instant);
}

bool DecodeAnglesAccRateReply()
{
    DecodedSets& s = decodedSets();
    EulerAnglesSet& e = s.EulerAngles;
    Vector3Set& acc = s.InstantAccel;
    Vector3Set& rate = s.CompAngRate;
    // Angles go into EulerAngles, acceleration into InstantAccel and rate into CompAngRate, with
    // the gyro envelope.
    return store(decode(orbisk::replies::decodeAnglesAccRate, gainScales()), EnvelopeOf::Gyro,
                 {&e.Roll, &e.Pitch, &e.Yaw, &acc.X, &acc.Y, &acc.Z, &rate.X, &rate.Y, &rate.Z});
}

bool DecodeGyroQuatVecReply()
{
    DecodedSets& s = decodedSets();
    // The gyro mode stores its rate in CompAngRate; the instantaneous one below uses
    // InstantAngRate.
    return storeQuatVec(decode(orbisk::replies::decodeQuatVec, gainScales()), EnvelopeOf::Gyro, s.StabQuaternion,
                        s.CompAngRate);
}

bool DecodeInstantQuatVecReply()
{
    DecodedSets& s = decodedSets();
    return storeQuatVec(decode(orbisk::replies::decodeQuatVec, gainScales()), EnvelopeOf::Instant, s.InstantQuaternion,
                        s.InstantAngRate);
}

} // namespace orbdesk
