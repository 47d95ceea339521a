#include "platform/image/jpeg/JpegSupport.h"

#include <jerror.h>

namespace fb::image::detail {
namespace {

JpegError& state(j_common_ptr codec) {
  return *reinterpret_cast<JpegError*>(codec->err);
}

[[noreturn]] void errorExit(j_common_ptr codec) {
  JpegError& e = state(codec);
  (*codec->err->format_message)(codec, e.message);
  std::longjmp(e.jump, 1);
}

// Warnings that mean the decoder substituted data it did not find in the file.
bool losesPixels(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC;
}

void emitMessage(j_common_ptr codec, int level) {
  if (level >= 0) return;  // trace messages
  JpegError& e = state(codec);
  codec->err->num_warnings++;
  int code = codec->err->msg_code;
  if (e.lostDataWarning == 0 && losesPixels(code)) {
    e.lostDataWarning = code;
    (*codec->err->format_message)(codec, e.warning);
  }
}

void outputMessage(j_common_ptr) {}  // never print to the terminal

}  // namespace

jpeg_error_mgr* installJpegErrors(JpegError& error) {
  jpeg_error_mgr* mgr = jpeg_std_error(&error.mgr);
  mgr->error_exit = errorExit;
  mgr->emit_message = emitMessage;
  mgr->output_message = outputMessage;
  return mgr;
}

}  // namespace fb::image::detail
