/*
 * Runs an ffmpeg filter chain inside the process through libavfilter: an abuffer source labelled
 * in, the chain from ffmpegTempoChain, and an abuffersink labelled out that is pinned to the
 * input's float format, rate and layout. start rebuilds the graph after release frees any earlier
 * one. processFloat pushes each block as one frame with a running frame-count pts, then drains
 * whatever the sink has ready into m_out. process hands int16 blocks to processThroughFloat with
 * the m_in and m_out16 buffers.
 */
#include "FfmpegAtempoPeer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "CommandPeer.h"

namespace {
// Output capacity per call, in frames (131072); frames beyond it are still taken from the sink,
// then discarded.
constexpr int kOutFrames = 1 << 17;
}

FfmpegAtempoPeer::FfmpegAtempoPeer() = default;

FfmpegAtempoPeer::~FfmpegAtempoPeer()
{
    release();
}

void FfmpegAtempoPeer::release()
{
    avfilter_graph_free(&m_graph);
    av_frame_free(&m_inFrame);
    av_frame_free(&m_outFrame);
    m_source = m_sink = nullptr;
}

bool FfmpegAtempoPeer::start(const StretchSetup &setup)
{
    release();
    m_channels = setup.channels;
    m_rate = setup.rate;
    m_pts = 0;
    m_graph = avfilter_graph_alloc();
    m_inFrame = av_frame_alloc();
    m_outFrame = av_frame_alloc();
    if (!m_graph || !m_inFrame || !m_outFrame)
        return false;
    // Any channel count other than 2 is declared mono.
    const std::string layout = m_channels == 2 ? "stereo" : "mono";
    // A time_base of 1/rate makes pts a frame count, matching m_pts, which advances by the number
    // of frames in each block.
    const std::string sourceArgs = "sample_rate=" + std::to_string(m_rate) +
                                   ":sample_fmt=flt:channel_layout=" + layout + ":time_base=1/" +
                                   std::to_string(m_rate);
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in",
                                     sourceArgs.c_str(), nullptr, m_graph) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, m_graph) < 0)
        return false;
    // The output stays interleaved float at the input's rate and layout.
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    const int rates[] = {m_rate, -1};
    if (av_opt_set_int_list(m_sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                            AV_OPT_SEARCH_CHILDREN) < 0 ||
        av_opt_set_int_list(m_sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) < 0 ||
        av_opt_set(m_sink, "ch_layouts", layout.c_str(), AV_OPT_SEARCH_CHILDREN) < 0)
        return false;
    // For the parser, outputs lists the graph's open output (the source, labelled in) that the
    // chain's first input attaches to; inputs lists the open input (the sink, labelled out) that
    // the chain's last output feeds.
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    const std::string chain = ffmpegTempoChain(setup);
    const int parsed = avfilter_graph_parse_ptr(m_graph, chain.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    // Configuring negotiates formats across the graph, so conversions are added where needed to
    // meet the sink's constraints.
    if (parsed < 0 || avfilter_graph_config(m_graph, nullptr) < 0)
        return false;
    m_out.assign(static_cast<size_t>(kOutFrames) * m_channels, 0.0f);
    m_out16.assign(m_out.size(), 0);
    m_in.assign(static_cast<size_t>(setup.blockFrames) * m_channels, 0.0f);
    return true;
}

int FfmpegAtempoPeer::processFloat(const float *in, int frames, const float **out)
{
    *out = m_out.data();
    // Format, rate and layout are set again on every block because the frame is left blank after
    // the previous add.
    m_inFrame->format = AV_SAMPLE_FMT_FLT;
    m_inFrame->sample_rate = m_rate;
    av_channel_layout_default(&m_inFrame->ch_layout, m_channels);
    m_inFrame->nb_samples = frames;
    m_inFrame->pts = m_pts;
    m_pts += frames;
    // Allocates a buffer for nb_samples frames; flt is packed, so data[0] holds all channels
    // interleaved.
    if (av_frame_get_buffer(m_inFrame, 0) < 0)
        return -1;
    std::memcpy(m_inFrame->data[0], in, sizeof(float) * static_cast<size_t>(frames) * m_channels);
    // The source takes the frame's buffer and leaves m_inFrame blank for the next block.
    if (av_buffersrc_add_frame_flags(m_source, m_inFrame, 0) < 0)
        return -1;
    int total = 0;
    // A negative return means the sink has nothing more ready, which ends the drain for this
    // block.
    while (av_buffersink_get_frame(m_sink, m_outFrame) >= 0) {
        const int n = std::min(m_outFrame->nb_samples, kOutFrames - total);
        std::memcpy(m_out.data() + static_cast<size_t>(total) * m_channels, m_outFrame->data[0],
                    sizeof(float) * static_cast<size_t>(n) * m_channels);
        total += n;
        av_frame_unref(m_outFrame);
    }
    return total;
}

int FfmpegAtempoPeer::process(const int16_t *in, int frames, const int16_t **out)
{
    return processThroughFloat(m_channels, in, frames, m_in, m_out16, out);
}

double FfmpegAtempoPeer::reportedLatency()
{
    // NaN: no latency figure is taken from the filter.
    return NAN;
}
