// ffmpeg's atempo filter in process, through libavfilter: the same chain as the command
// (ffmpegTempoChain), fed the component's blocks as float frames and drained after each.
// atempo reports no latency.
#pragma once

#include <vector>

#include "Stretcher.h"

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

class FfmpegAtempoPeer : public Stretcher {
public:
    FfmpegAtempoPeer();
    ~FfmpegAtempoPeer() override;

    bool start(const StretchSetup &setup) override;
    int process(const int16_t *in, int frames, const int16_t **out) override;
    double reportedLatency() override;
    bool takesFloat() const override
    {
        return true;
    }
    int processFloat(const float *in, int frames, const float **out) override;

private:
    void release();

    AVFilterGraph *m_graph = nullptr;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    AVFrame *m_inFrame = nullptr;
    AVFrame *m_outFrame = nullptr;
    int m_channels = 2;
    int m_rate = 48000;
    long long m_pts = 0;
    std::vector<float> m_out, m_in;
    std::vector<int16_t> m_out16;
};
