// The xine-lib 1.2 headers that the Tarvex layer stands on. xine's plug-in
// headers carry no C++ guards, so they are included here, once, inside one.
#pragma once

extern "C" {
#include <xine.h>
#include <xine/xine_internal.h>
#include <xine/xine_plugin.h>
#include <xine/post.h>
#include <xine/input_plugin.h>
#include <xine/video_out.h>
#include <xine/audio_out.h>
#include <xine/metronom.h>
#include <xine/configfile.h>
#include <xine/buffer.h>
#include <xine/demux.h>
#include <xine/spu_decoder.h>
#include <xine/alphablend.h>
#include <xine/tickets.h>
#include <xine/list.h>
#include <xine/xineutils.h>
}

// xineutils.h defines EXPECT_TRUE and EXPECT_FALSE as branch hints; they would
// silently replace a test framework's assertions of the same names. None of
// our code uses xine's, so they go, and a framework's own come back.
#undef EXPECT_TRUE
#undef EXPECT_FALSE
#ifdef GTEST_EXPECT_TRUE
#define EXPECT_TRUE(condition) GTEST_EXPECT_TRUE(condition)
#define EXPECT_FALSE(condition) GTEST_EXPECT_FALSE(condition)
#endif
