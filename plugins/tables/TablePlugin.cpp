// Bandshape: the plug-in file of the table component and five Layer III decoding tables.
// It exports its component table as TarvexComponentInterface2 and not under the symbol that
// xine looks for, so xine skips the file when it scans the plug-in folder; only a caller
// that opens the file itself reaches the exports. The component lives in TableComponent.
#include "LayerThreeTables.h"
#include "TableComponent.h"

#define BANDSHAPE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Row type 0x10 with interface version 16: no kind of component that the engine loads.
// (xine would read 0x10 as its own module type and refuse version 16.)
constexpr uint8_t kTableComponentType = 0x10;
constexpr uint8_t kTableInterfaceVersion = 16;
const int32_t kTableInfo = 1;

// The component has no class record to give: a caller takes any non-null answer for one.
// The record is still made, so running out of memory takes the same path.
void *TableComponentEntry(TarvexEngine *engine, const void *)
{
    if (TableComponentClass *cls = TableComponentMakeClass(engine))
        cls->slots.dispose(&cls->slots);
    return nullptr;
}

} // namespace

BANDSHAPE_EXPORT const TarvexComponentRow TarvexComponentInterface2[] = {
    {kTableComponentType, kTableInterfaceVersion, "Bandshape", TarvexComponentVersion, &kTableInfo,
     TableComponentEntry},
    TARVEX_COMPONENT_END,
};

// Scalefactor lengths slen1 and slen2 by scalefac_compress (ISO/IEC 11172-3, Layer III
// side information).
BANDSHAPE_EXPORT const int32_t sinusLength[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// pretab (ISO/IEC 11172-3 Table B.6), one entry per long-block band 0 to 21.
BANDSHAPE_EXPORT const int32_t preComputeValueTable2[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                            1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// int32_t[6][576]: rows 22.05, 24, 16, 44.1, 48, 32 kHz.
BANDSHAPE_EXPORT const layer3::ShortBlockOrder iirr_table2 = layer3::buildShortBlockOrder();

// float[8]: cs and ca.
BANDSHAPE_EXPORT const layer3::AliasTable roundingTable = layer3::buildAliasTable(false);
BANDSHAPE_EXPORT const layer3::AliasTable swapArea = layer3::buildAliasTable(true);
