// The emulated keypad that stands behind the hidapi C API in tests.
#pragma once
#include <hidapi/hidapi.h>
