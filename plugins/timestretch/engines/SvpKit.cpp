/*
 * Builds the fixed 23-word argument vector from SvpCreate's numbers and passes it to the
 * implementation's createInstance, along with the block size and a lead-in of 10 frames when
 * leadIn is set (0 otherwise). The implementation reads only the words it understands, by
 * position.
 */
#include "engines/SvpKit.h"

#include <cstdio>

SvpInstance *SvpKit::SvpCreate(int channels, int windowLength, int fftSize, int sampleRate,
                               double a, double b, double oversampling, int preset, int blockFrames,
                               uint8_t stereoHint, uint8_t leadIn, PvocBase *context)
{
    const SvpArgs args = MakeArgs(channels, windowLength, fftSize, sampleRate, a, b, oversampling,
                                  preset, stereoHint);
    return createInstance(args, blockFrames, leadIn ? 10 : 0, context);
}

SvpArgs SvpKit::MakeArgs(int channels, int windowLength, int fftSize, int sampleRate, double a,
                         double b, double oversampling, int preset, uint8_t stereoHint)
{
    // Zero-initialised, so every word ends in a terminator; snprintf also cuts any word at 31
    // characters plus the terminator.
    SvpArgs args{};
    int n = 0;
    auto word = [&](const char *format, auto value) {
        std::snprintf(args.words[n++], SvpArgs::kWordChars, format, value);
    };
    auto fixed = [&](const char *text) { word("%s", text); };
    // Positions follow from the order of the calls: counting from 0, the channel count lands at
    // word 14, oversampling at 16, b at 20 and -R<rate> at 21, the indices the kWord constants
    // name.
    fixed("svp");
    fixed("-A");
    fixed("-resM");
    fixed("2");
    fixed("-resS");
    fixed("50");
    fixed("-Z");
    word("-N%d", fftSize);
    word("-M%d", windowLength);
    fixed("-nmt");
    fixed("-Imem");
    word("-P%1d", preset);
    word("-D%f", a);
    fixed("-numC");
    word("%d", channels);
    fixed("-oversamp");
    word("%f", oversampling);
    fixed("-icps");
    // 3000 goes in only for two channels with the hint set; mono or no hint gives 0.
    fixed(stereoHint && channels == 2 ? "3000" : "0");
    fixed("-trans");
    word("%f", b);
    word("-R%d", sampleRate);
    fixed("--");
    return args;
}
