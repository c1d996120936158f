/*
 * Reads and writes one named setting in a caller-held parameter block, guided by a descriptor
 * whose rows give each setting's name, type, size, offset and read-only flag. TarvexFindParameter
 * finds the row by name. checkRow then tests the type, then the size and bounds, in that order, so
 * the first test that fails decides the answer. The write and read templates share that check and
 * copy with memcpy at the row's offset, touching the block or the caller's value only once every
 * check has passed. TarvexParameterResultText turns an answer into words.
 */
#include "engine/TarvexParameters.h"

#include <cstring>
#include <type_traits>

namespace {

// Bool rows take int values too, so a bool row passes the size check only when it is as wide as an
// int.
bool holdsInt(const TarvexParameter &row)
{
    return row.type == TarvexParamTypeInt || row.type == TarvexParamTypeBool;
}

bool holdsDouble(const TarvexParameter &row)
{
    return row.type == TarvexParamTypeDouble;
}

// The row a value of `size` bytes may go to or come from, or why not.
TarvexParameterResult checkRow(const TarvexParameterDescriptor *descriptor, const char *name,
                               bool isInt, std::size_t size, const TarvexParameter **found)
{
    const TarvexParameter *row = TarvexFindParameter(descriptor, name);
    if (!row)
        return TarvexParameterUnknown;
    if (isInt ? !holdsInt(*row) : !holdsDouble(*row))
        return TarvexParameterWrongType;
    // A row of size 4 at offset 8 fits a 12-byte block; at offset 10 it would end at 14 and the
    // answer is WrongSize.
    if (row->size != static_cast<int>(size) || row->offset < 0 ||
        row->offset + row->size > descriptor->struct_size)
        return TarvexParameterWrongSize;
    *found = row;
    return TarvexParameterDone;
}

template <typename T>
TarvexParameterResult write(const TarvexParameterDescriptor *descriptor, void *block,
                            const char *name, T value)
{
    const TarvexParameter *row = nullptr;
    const TarvexParameterResult result =
        checkRow(descriptor, name, std::is_same<T, int>::value, sizeof value, &row);
    if (result != TarvexParameterDone)
        return result;
    // Read-only is tested after type and size, so a read-only row of the wrong type answers
    // WrongType.
    if (row->readonly)
        return TarvexParameterReadOnly;
    // memcpy places the value at any offset, aligned or not.
    std::memcpy(static_cast<unsigned char *>(block) + row->offset, &value, sizeof value);
    return TarvexParameterDone;
}

template <typename T>
TarvexParameterResult read(const TarvexParameterDescriptor *descriptor, const void *block,
                           const char *name, T *value)
{
    const TarvexParameter *row = nullptr;
    const TarvexParameterResult result =
        checkRow(descriptor, name, std::is_same<T, int>::value, sizeof *value, &row);
    // Reads ignore the read-only flag.
    if (result == TarvexParameterDone)
        std::memcpy(value, static_cast<const unsigned char *>(block) + row->offset, sizeof *value);
    return result;
}

} // namespace

const TarvexParameter *TarvexFindParameter(const TarvexParameterDescriptor *descriptor,
                                           const char *name)
{
    if (!descriptor || !name)
        return nullptr;
    // The walk stops at the first End row, and a null row table gives no match; the first row with
    // the name wins, and rows without a name are passed over.
    for (const TarvexParameter *row = descriptor->parameter; row && row->type != TarvexParamTypeEnd;
         ++row)
        if (row->name && std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

TarvexParameterResult TarvexWriteParameter(const TarvexParameterDescriptor *descriptor, void *block,
                                           const char *name, int value)
{
    return write(descriptor, block, name, value);
}

TarvexParameterResult TarvexWriteParameter(const TarvexParameterDescriptor *descriptor, void *block,
                                           const char *name, double value)
{
    return write(descriptor, block, name, value);
}

TarvexParameterResult TarvexReadParameter(const TarvexParameterDescriptor *descriptor,
                                          const void *block, const char *name, int *value)
{
    return read(descriptor, block, name, value);
}

TarvexParameterResult TarvexReadParameter(const TarvexParameterDescriptor *descriptor,
                                          const void *block, const char *name, double *value)
{
    return read(descriptor, block, name, value);
}

const char *TarvexParameterResultText(TarvexParameterResult result)
{
    switch (result) {
    case TarvexParameterDone:
        return "done";
    case TarvexParameterUnknown:
        return "no setting of that name";
    case TarvexParameterReadOnly:
        return "the setting is read-only";
    case TarvexParameterWrongType:
        return "the setting is of another type";
    case TarvexParameterWrongSize:
        return "the setting is of another size";
    }
    // Any value outside the enum gets this text.
    return "unknown answer";
}
