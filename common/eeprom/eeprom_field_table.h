// Names, limits, signedness and defaults of the sensor's 128 EEPROM words.
// One table serves every window of orbdesk and orbnet; the network program
// differs only in some maxima, chosen by the variant.
#ifndef ORBISK_EEPROM_FIELD_TABLE_H
#define ORBISK_EEPROM_FIELD_TABLE_H

#include <string>
#include <vector>

namespace orbisk {

constexpr int kEEPROMFieldCount = 128;

// One EEPROM word. byteAddress = 2 * index.
struct EEPROMField {
    int index;
    int byteAddress;
    const char *name;      // exact text shown to the user
    int minimum;
    int maximum;           // orbdesk's maximum
    int networkMaximum;    // orbnet's maximum (equal to maximum where they agree)
    bool isSigned;         // two's-complement word
    bool userModifiable;   // enabled in the standard view ("User may modify.")
    bool hasDefault;
    int defaultValue;      // meaningful only when hasDefault
};

enum class EEPROMVariant { Desktop, Network };

// The six 3 x 3 matrices kept as nine consecutive words, column by column
// (M11, M21, M31, M12, M22, M32, M13, M23, M33).
enum class EEPROMMatrix {
    MagnetometerOrthogonality,
    GyroscopeOrthogonality,
    AccelerometerOrthogonality,
    Tare,
    IronCalibration,
    GyroAccelerationSensitivity
};

class EEPROMFieldTable {
public:
    explicit EEPROMFieldTable(EEPROMVariant variant = EEPROMVariant::Desktop);

    EEPROMVariant variant() const { return variant_; }
    static constexpr int size() { return kEEPROMFieldCount; }

    // Field by index 0..127; throws std::out_of_range otherwise.
    const EEPROMField &field(int index) const;
    // Field by even byte address 0..254; nullptr for any other address.
    static const EEPROMField *fieldAtAddress(int byteAddress);

    const char *name(int index) const { return field(index).name; }
    int minimum(int index) const { return field(index).minimum; }
    // The maximum of this table's program.
    int maximum(int index) const;
    bool isSigned(int index) const { return field(index).isSigned; }
    bool userModifiable(int index) const { return field(index).userModifiable; }
    // Whether the field's control is enabled: the standard view enables the
    // user-modifiable set, the advanced view all but the serial number and
    // the firmware version.
    bool editable(int index, bool advancedView) const;

    // The 128 names, element i for field i.
    std::vector<std::string> names() const;

private:
    EEPROMVariant variant_;
};

// Signedness by byte address: 66..118 and 136..194 are signed.
bool eepromFieldSigned(int byteAddress);

// True, with the factory value in *value (when value is not null), when the
// word at byteAddress has a known default; false for odd, out-of-range or
// default-less addresses.
bool eepromFieldDefault(int byteAddress, int *value);

// A 16-bit word read as two's complement (word > 32767 gives word - 65536).
int wordToSigned(unsigned word);

// A received word as the field's value: signed fields are converted, the
// others pass unchanged.
int eepromWordToValue(int byteAddress, unsigned word);

// Index of the first of a matrix's nine fields.
int eepromMatrixFirstIndex(EEPROMMatrix matrix);

} // namespace orbisk

#endif
