/*
 * Replaces tvtime's "parameters" input with one shared input whose descriptor is a copy of
 * tvtime's, with the parameter names renamed through kRenames. Its set and get calls forward to
 * the tvtime API of the processor xine passes as self, so each instance still works on its own
 * block. The first call to input() builds the descriptor from that processor's API. Every later
 * processor reuses the same descriptor and help text.
 */
#include "FieldmendParameters.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace FieldmendParameters {

const char *const xineId = "tvtime";

namespace {

struct Rename {
    const char *xineName;
    const char *playerName;
};
// Each pair maps a tvtime name to the player's name; names not listed here pass through unchanged.
const Rename kRenames[] = {
    {"method", "type"},
    {"enabled", "active"},
    {"pulldown", "pd"},
    {"framerate_mode", "frm"},
    {"judder_correction", "reduceFrameRate"},
    {"use_progressive_frame_flag", "pff"},
    {"chroma_filter", "cf"},
    {"cheap_mode", "NoImgConv"},
};

// tvtime's parameter interface is the same for every instance, so one renamed
// copy of its descriptor serves them all.
std::once_flag g_once;
// Set once by build; getHelp reads it, and g_rows backs g_descriptor.
const xine_post_api_t *g_tvtimeApi = nullptr;
std::vector<xine_post_api_parameter_t> g_rows;
xine_post_api_descr_t g_descriptor;

xine_post_api_t *tvtimeApi(xine_post_t *self)
{
    // Looks up the processor's own "parameters" input; its data field carries that processor's
    // API.
    xine_post_in_t *in = xine_post_input(self, "parameters");
    return in ? static_cast<xine_post_api_t *>(in->data) : nullptr;
}

int setParameters(xine_post_t *self, const void *block)
{
    xine_post_api_t *api = tvtimeApi(self);
    // Without an API the block is not touched and 0 is returned.
    return api ? api->set_parameters(self, block) : 0;
}

int getParameters(xine_post_t *self, void *block)
{
    xine_post_api_t *api = tvtimeApi(self);
    return api ? api->get_parameters(self, block) : 0;
}

xine_post_api_descr_t *getDescriptor()
{
    return &g_descriptor;
}

char *getHelp()
{
    return g_tvtimeApi ? g_tvtimeApi->get_help() : const_cast<char *>("");
}

// The calls take the processor as self, so this one static struct serves every processor.
xine_post_api_t g_api = {setParameters, getParameters, getDescriptor, getHelp};
xine_post_in_t g_input = {"parameters", &g_api, XINE_POST_DATA_PARAMETERS};

void build(const xine_post_api_t *api)
{
    g_tvtimeApi = api;
    const xine_post_api_descr_t *real = api->get_param_descr();
    // Copies rows up to and including the row of type POST_PARAM_TYPE_LAST, which ends tvtime's
    // list and keeps its own name; every earlier row is renamed, so "method" becomes "type".
    for (const xine_post_api_parameter_t *row = real->parameter;; ++row) {
        xine_post_api_parameter_t copy = *row;
        if (row->type == POST_PARAM_TYPE_LAST) {
            g_rows.push_back(copy);
            break;
        }
        // The row keeps a pointer into kRenames or into tvtime's own name, not a copy of the text.
        copy.name = playerName(row->name);
        g_rows.push_back(copy);
    }
    g_descriptor.struct_size = real->struct_size;
    // Nothing is appended to g_rows after this point, so the pointer from data() stays valid.
    g_descriptor.parameter = g_rows.data();
}

} // namespace

const char *playerName(const char *xineName)
{
    for (const Rename &r : kRenames)
        if (std::strcmp(r.xineName, xineName) == 0)
            return r.playerName;
    return xineName;
}

TarvexProcessorInput *input(TarvexProcessor *processor)
{
    xine_post_api_t *api = tvtimeApi(reinterpret_cast<xine_post_t *>(processor));
    if (!api)
        return nullptr;
    // call_once builds from the API of whichever processor comes first.
    std::call_once(g_once, build, api);
    return &g_input;
}

} // namespace FieldmendParameters
