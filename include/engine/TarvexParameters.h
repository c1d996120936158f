// A processor's settings by name, in the parameter block of its "parameters"
// input. The block is the caller's copy, descriptor->struct_size bytes;
// reading it from the processor and handing it back is the caller's part.
// An int goes into an int or bool row, a double into a double row, and only
// when the row is as wide as the value and lies inside the block.
#pragma once

#include "engine/TarvexTypes.h"

enum TarvexParameterResult {
    TarvexParameterDone = 0,
    TarvexParameterUnknown,   // no row of that name (names are exact)
    TarvexParameterReadOnly,  // a write to a read-only row
    TarvexParameterWrongType, // an int for a double row or the other way round
    TarvexParameterWrongSize, // the row is not the value's size or leaves the block
};

// The row of a name, or null.
const TarvexParameter *TarvexFindParameter(const TarvexParameterDescriptor *descriptor,
                                           const char *name);

// Write a value into the block; on any answer but Done the block is untouched.
TarvexParameterResult TarvexWriteParameter(const TarvexParameterDescriptor *descriptor, void *block,
                                           const char *name, int value);
TarvexParameterResult TarvexWriteParameter(const TarvexParameterDescriptor *descriptor, void *block,
                                           const char *name, double value);

// Read a value from the block; on any answer but Done *value is untouched.
TarvexParameterResult TarvexReadParameter(const TarvexParameterDescriptor *descriptor,
                                          const void *block, const char *name, int *value);
TarvexParameterResult TarvexReadParameter(const TarvexParameterDescriptor *descriptor,
                                          const void *block, const char *name, double *value);

// The answer in words, for messages.
const char *TarvexParameterResultText(TarvexParameterResult result);
