#pragma once
// libjpeg error handling for this folder's encoder and decoder. libjpeg's own handler prints and
// exits the process; ours records the message and jumps back to the caller's setjmp, and keeps
// the warnings that mean pixels were lost (a truncated or damaged scan) so that the decoder can
// refuse the page instead of returning grey rows.
//
// The functions that call setjmp hold no object with a destructor: every such object lives in
// the caller's frame, so a longjmp skips nothing that needs cleaning up.

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace fb::image::detail {

struct JpegError {
  jpeg_error_mgr mgr{};  // first, so that the library's pointer is also ours
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  int lostDataWarning = 0;  // message code of the first warning that lost pixels
  char warning[JMSG_LENGTH_MAX] = {};
};

// Fills `error` and returns the manager to store in the codec's `err`.
jpeg_error_mgr* installJpegErrors(JpegError& error);

}  // namespace fb::image::detail
