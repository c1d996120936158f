/*
 * Supplies the descriptor that the parameters input answers with, the values a new instance starts
 * with, and the list of equaliser gains. Each row below ties a field of QVAudioProcessingParams to
 * a parameter type and a label. The descriptor pairs those rows with the block size, so the player
 * can read and write the 104-byte block field by field by name.
 */
#include "QVAudioProcessingParams.h"

#include "engine/TarvexProcessorRules.h"

namespace {

using P = QVAudioProcessingParams;

// There is one row per field, in the struct's order, and TARVEX_PARAM_END closes the table; a
// field with no row here cannot be reached by name.
TarvexParameter kRows[] = {
    TARVEX_PARAM(TarvexParamTypeBool, P, iEnableProcessing, nullptr, 0, 1, 0,
                 "Enable audio processing"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dTCValue, nullptr, 0.5, 4.0, 0, "Time change value"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dPCValue, nullptr, -12, 12, 0, "Pitch change value"),
    TARVEX_PARAM(TarvexParamTypeInt, P, iPvocType, nullptr, 0, 4, 0, "PvocType"),
    TARVEX_PARAM(TarvexParamTypeInt, P, iQualityFactor, nullptr, 0, 2, 0, "Quality Factor"),
    TARVEX_PARAM(TarvexParamTypeBool, P, iEnableEQ, nullptr, 0, 1, 0, "Enable EQ"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQPreamp, nullptr, 0, 12, 0, "EQ Preamp"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue1, nullptr, 0, 12, 0, "EQ 1"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue2, nullptr, 0, 12, 0, "EQ 2"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue3, nullptr, 0, 12, 0, "EQ 3"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue4, nullptr, 0, 12, 0, "EQ 4"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue5, nullptr, 0, 12, 0, "EQ 5"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue6, nullptr, 0, 12, 0, "EQ 6"),
    TARVEX_PARAM(TarvexParamTypeDouble, P, dEQValue7, nullptr, 0, 12, 0, "EQ 7"),
    TARVEX_PARAM_END,
};

// sizeof here is 104, as the header's static_assert pins, so the block size the input reports
// matches the struct that SetParameters and GetParameters copy.
TarvexParameterDescriptor kDescriptor = {sizeof(QVAudioProcessingParams), kRows};

} // namespace

QVAudioProcessingParams DefaultQVAudioProcessingParams()
{
    QVAudioProcessingParams p{};
    p.iEnableProcessing = 1;
    p.dTCValue = 1.0;
    p.dPCValue = 0.0;
    // These are 3 and 2, the same values as the m_activeType and m_activeQuality that a new
    // instance starts with.
    p.iPvocType = 3;
    p.iQualityFactor = 2;
    p.iEnableEQ = 0;
    p.dEQPreamp = 1.0;
    p.dEQValue1 = p.dEQValue2 = p.dEQValue3 = p.dEQValue4 = 1.0;
    p.dEQValue5 = p.dEQValue6 = p.dEQValue7 = 1.0;
    return p;
}

void EqGains(const QVAudioProcessingParams &p, float gains[7])
{
    const double values[7] = {p.dEQValue1, p.dEQValue2, p.dEQValue3, p.dEQValue4,
                              p.dEQValue5, p.dEQValue6, p.dEQValue7};
    // Each double is narrowed to float with no clamping, so a gain outside a row's range passes
    // through unchanged.
    for (int i = 0; i < 7; ++i)
        gains[i] = static_cast<float>(values[i]);
}

TarvexParameterDescriptor *QVAudioProcessingDescriptor()
{
    return &kDescriptor;
}
