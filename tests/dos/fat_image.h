// A hard disk image with one FAT16 partition of about 17 MB, for DOSBox's
// `imgmount`: DOSBox then keeps the file system itself, so a full disk is a
// real one (short writes, no free clusters) and a read-only file carries the
// DOS attribute. The harness writes a scenario's files into it before the
// run and reads the files back from it after.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "tests/common/scenario.h"

// `imgmount -size` of the image: bytes per sector, sectors, heads, cylinders.
extern const char kFatImageGeometry[];

// A fresh image holding the files (8.3 names, in the root directory).
bool MakeFatImage(const std::string& path, const std::vector<ScenarioFile>& files, std::string* error);

// The files of the image's root directory by name, with their bytes.
bool ReadFatImage(const std::string& path, std::map<std::string, std::vector<uint8_t>>* files, std::string* error);
