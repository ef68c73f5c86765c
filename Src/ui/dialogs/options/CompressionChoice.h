// The encryption list of the compression settings and the record's method and key strength.
#pragma once

#include "core/records/BackupFileRecords.h"

// 0 "ZIP Compatible", 1..3 AES with 128, 192 and 256 bit keys.
int EncryptionIndexOf(const TCompress& compress);
// Sets EncryptMethod and Strength from the list index.
void StoreEncryptionIndex(int index, TCompress& compress);
