// Names, limits and defaults of the sensor's 128 EEPROM words.
#ifndef ORBISK_EEPROM_FIELD_TABLE_H
#define ORBISK_EEPROM_FIELD_TABLE_H

namespace orbisk {

// True, with the factory value in *value, when the word at byteAddress has a
// known default; false for odd, out-of-range or default-less addresses.
bool eepromFieldDefault(int byteAddress, int *value);

} // namespace orbisk

#endif
