/*
 * Plays a scanner in memory behind SANE's calls, so that a test decides what each call answers.
 * Options live in a list that optionDescriptor and controlOption number from 1. start takes sheets
 * from the front of pages and steps through their frames, and read then hands out the current
 * frame's bytes until its end or a scripted failure. The hooks run before the lock of their own
 * call is taken, so a call can block in one while another thread goes on using the device. Calls
 * and counters are recorded for the test, and misuse such as a wrong handle is reported as a test
 * failure without stopping the call.
 */
#include "FakeSane.h"

#include <gtest/gtest.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>

namespace fbtest {

// The term i * 7 repeats every 256 bytes, so the i >> 8 term shifts each further block: with seed
// 5 the bytes begin 5, 12, 19, and byte 256 is 8, not 5 again. A row read from the wrong offset is
// thus more likely to show.
std::vector<std::uint8_t> pattern(std::size_t length, std::uint8_t seed) {
  std::vector<std::uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i)
    out[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8) * 3);
  return out;
}

// Lines of one-bit depth are packed eight pixels to a byte and rounded up: width 17 gives 3 bytes.
// At depth 8 an RGB line of 16 pixels has 48 bytes, before paddingBytes is added.
FakeFrame makeFrame(SANE_Frame format, int depth, int width, int lines, bool last,
                    std::vector<std::uint8_t> data, int paddingBytes) {
  FakeFrame f;
  f.params.format = format;
  f.params.depth = depth;
  f.params.pixels_per_line = width;
  f.params.lines = lines;
  f.params.last_frame = last ? SANE_TRUE : SANE_FALSE;
  const int samples = format == SANE_FRAME_RGB ? 3 : 1;
  f.params.bytes_per_line =
      (depth == 1 ? (width + 7) / 8 : width * samples * (depth / 8)) + paddingBytes;
  // Data given by the caller is kept as it is. The test of lines also keeps a negative count,
  // SANE's sign for an unknown height, from turning into a huge size.
  if (data.empty() && lines > 0)
    data = pattern(static_cast<std::size_t>(f.params.bytes_per_line) * lines,
                   static_cast<std::uint8_t>(format * 40 + depth));
  f.data = std::move(data);
  return f;
}

FakeSane::FakeSane() {
  addTextOption(SANE_NAME_SCAN_SOURCE, {"Flatbed", "Automatic Document Feeder", "ADF Duplex"},
                "Flatbed");
  addTextOption(SANE_NAME_SCAN_MODE, {"Lineart", "Gray", "Color"}, "Gray");
  addNumberOption(SANE_NAME_SCAN_RESOLUTION, SANE_TYPE_INT, SANE_UNIT_DPI, SANE_Range{50, 1200, 1},
                  {}, 150);
  addNumberOption(SANE_NAME_BIT_DEPTH, SANE_TYPE_INT, SANE_UNIT_BIT, std::nullopt, {1, 8, 16}, 8);
  addNumberOption(SANE_NAME_SCAN_TL_X, SANE_TYPE_FIXED, SANE_UNIT_MM,
                  SANE_Range{0, SANE_FIX(215.9), 0}, {}, 0);
  addNumberOption(SANE_NAME_SCAN_TL_Y, SANE_TYPE_FIXED, SANE_UNIT_MM,
                  SANE_Range{0, SANE_FIX(355.6), 0}, {}, 0);
  addNumberOption(SANE_NAME_SCAN_BR_X, SANE_TYPE_FIXED, SANE_UNIT_MM,
                  SANE_Range{0, SANE_FIX(215.9), 0}, {}, SANE_FIX(100));
  addNumberOption(SANE_NAME_SCAN_BR_Y, SANE_TYPE_FIXED, SANE_UNIT_MM,
                  SANE_Range{0, SANE_FIX(355.6), 0}, {}, SANE_FIX(100));
}

// The pointer leads into the options vector, so adding an option afterwards may leave it dangling.
FakeOption* FakeSane::option(const std::string& name) {
  for (FakeOption& o : options)
    if (o.name == name) return &o;
  return nullptr;
}

namespace {
// These capabilities make the option both active and settable, which controlOption checks before
// it reads or sets a value.
void finish(FakeOption& o) {
  o.d.name = o.name.c_str();
  o.d.title = o.name.c_str();
  o.d.desc = "";
  o.d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
}
}  // namespace

void FakeSane::addTextOption(const std::string& name, std::vector<std::string> choices,
                             const std::string& value) {
  FakeOption& o = options.emplace_back();
  o.name = name;
  o.strings = std::move(choices);
  o.text = value;
  o.d.type = SANE_TYPE_STRING;
  o.d.unit = SANE_UNIT_NONE;
  // The size counts the terminating zero, so a text may have 31 characters at most.
  o.d.size = 32;
  if (!o.strings.empty()) o.d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
  finish(o);
  // Pointers are fixed up on every descriptor request (the vector may move).
}

void FakeSane::addNumberOption(const std::string& name, SANE_Value_Type type, SANE_Unit unit,
                               std::optional<SANE_Range> range, std::vector<SANE_Word> list,
                               SANE_Word value, int count) {
  FakeOption& o = options.emplace_back();
  o.name = name;
  o.d.type = type;
  o.d.unit = unit;
  o.d.size = static_cast<SANE_Int>(sizeof(SANE_Word) * count);
  if (range) {
    o.range = *range;
    o.d.constraint_type = SANE_CONSTRAINT_RANGE;
  } else if (!list.empty()) {
    // SANE's word lists carry their length in front: {1, 8, 16} is stored as {3, 1, 8, 16}.
    o.words.push_back(static_cast<SANE_Word>(list.size()));
    o.words.insert(o.words.end(), list.begin(), list.end());
    o.d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
  }
  o.value.assign(static_cast<std::size_t>(count), value);
  finish(o);
}

void FakeSane::addBoolOption(const std::string& name, bool value) {
  FakeOption& o = options.emplace_back();
  o.name = name;
  o.d.type = SANE_TYPE_BOOL;
  o.d.size = sizeof(SANE_Word);
  o.value = {value ? SANE_TRUE : SANE_FALSE};
  finish(o);
}

std::optional<std::string> FakeSane::textValue(const std::string& name) {
  FakeOption* o = option(name);
  return o ? std::optional<std::string>(o->text) : std::nullopt;
}

// Fixed-point words are converted back, so SANE_FIX(100) reads as 100.0. A text option holds no
// words and gives nullopt, as an unknown name does.
std::optional<double> FakeSane::numberValue(const std::string& name) {
  FakeOption* o = option(name);
  if (!o || o->value.empty()) return std::nullopt;
  return o->d.type == SANE_TYPE_FIXED ? SANE_UNFIX(o->value[0]) : o->value[0];
}

// The only valid handle is the object's own address, which open gave out. The callers hold mutex_,
// since open_ is read here.
void FakeSane::expectHandle(SANE_Handle handle) const {
  EXPECT_TRUE(open_) << "a call on a device that is not open";
  EXPECT_EQ(handle, static_cast<const void*>(this));
}

SANE_Status FakeSane::init() {
  calls.push_back("init");
  ++inits;
  EXPECT_FALSE(inited_) << "SANE started twice";
  // A failed start leaves SANE not started, so an exit after it counts as a test failure.
  if (initStatus == SANE_STATUS_GOOD) inited_ = true;
  return initStatus;
}

void FakeSane::exit() {
  calls.push_back("exit");
  ++exits;
  EXPECT_TRUE(inited_) << "SANE ended without being started";
  EXPECT_FALSE(open_) << "SANE ended with a device open";
  inited_ = false;
}

SANE_Status FakeSane::getDevices(std::vector<fb::sanebridge::DeviceEntry>* devices) {
  if (onDevices) onDevices();
  calls.push_back("devices");
  EXPECT_TRUE(inited_);
  *devices =
      devicesStatus == SANE_STATUS_GOOD ? deviceList : std::vector<fb::sanebridge::DeviceEntry>{};
  return devicesStatus;
}

SANE_Status FakeSane::open(const std::string& name, SANE_Handle* handle) {
  // Waiting here without the lock lets other calls on the device be answered while an open hangs.
  if (onOpen) onOpen();
  std::lock_guard lock(mutex_);
  calls.push_back("open " + name);
  EXPECT_TRUE(inited_);
  EXPECT_FALSE(open_) << "a second device opened";
  // A scripted failure leaves the device closed and opens unchanged; the attempt is still in
  // calls.
  if (auto it = openStatus.find(name); it != openStatus.end() && it->second != SANE_STATUS_GOOD)
    return it->second;
  ++opens;
  opened.push_back(name);
  open_ = true;
  *handle = this;
  return SANE_STATUS_GOOD;
}

void FakeSane::close(SANE_Handle handle) {
  if (onClose) onClose();
  std::lock_guard lock(mutex_);
  calls.push_back("close");
  expectHandle(handle);
  ++closes;
  open_ = false;
  page_.reset();
}

// Number 0 is the option count, as SANE demands, so option n is options[n - 1]. The result points
// into that element and holds only until the vector changes.
const SANE_Option_Descriptor* FakeSane::optionDescriptor(SANE_Handle handle, SANE_Int n) {
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  static SANE_Option_Descriptor count{"",
                                      "Number of options",
                                      "",
                                      SANE_TYPE_INT,
                                      SANE_UNIT_NONE,
                                      sizeof(SANE_Word),
                                      SANE_CAP_SOFT_DETECT,
                                      SANE_CONSTRAINT_NONE,
                                      {nullptr}};
  if (n == 0) return &count;
  if (n < 0 || n > static_cast<SANE_Int>(options.size())) return nullptr;
  FakeOption& o = options[static_cast<std::size_t>(n - 1)];
  // The texts may have moved with their element since the option was added, so the pointers are
  // taken again on each request.
  o.d.name = o.name.c_str();
  o.d.title = o.name.c_str();
  if (o.d.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
    o.stringPointers.clear();
    for (const auto& s : o.strings) o.stringPointers.push_back(s.c_str());
    o.stringPointers.push_back(nullptr);
    o.d.constraint.string_list = o.stringPointers.data();
  } else if (o.d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    o.d.constraint.word_list = o.words.data();
  } else if (o.d.constraint_type == SANE_CONSTRAINT_RANGE) {
    o.d.constraint.range = &o.range;
  }
  return &o.d;
}

SANE_Status FakeSane::controlOption(SANE_Handle handle, SANE_Int n, SANE_Action action, void* value,
                                    SANE_Int* info) {
  // The count includes option 0 itself: eight options are reported as 9.
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  if (info) *info = 0;
  if (n == 0) {
    if (action != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
    *static_cast<SANE_Int*>(value) = static_cast<SANE_Int>(options.size() + 1);
    return SANE_STATUS_GOOD;
  }
  if (n < 0 || n > static_cast<SANE_Int>(options.size())) return SANE_STATUS_INVAL;
  FakeOption& o = options[static_cast<std::size_t>(n - 1)];
  if (!SANE_OPTION_IS_ACTIVE(o.d.cap)) return SANE_STATUS_INVAL;
  if (action == SANE_ACTION_GET_VALUE) {
    if (o.d.type == SANE_TYPE_STRING) {
      // The buffer must have room for d.size bytes. Clearing it first and copying at most one byte
      // less leaves a terminating zero.
      std::memset(value, 0, static_cast<std::size_t>(o.d.size));
      std::memcpy(value, o.text.data(), std::min<std::size_t>(o.text.size(), o.d.size - 1));
    } else if (o.d.type != SANE_TYPE_BUTTON) {
      std::memcpy(value, o.value.data(), o.value.size() * sizeof(SANE_Word));
    }
    return SANE_STATUS_GOOD;
  }
  if (action != SANE_ACTION_SET_VALUE || !SANE_OPTION_IS_SETTABLE(o.d.cap))
    return SANE_STATUS_INVAL;
  // Recorded before the value is checked, so refused values appear in calls too.
  calls.push_back("set " + o.name);
  if (o.d.type == SANE_TYPE_BUTTON) return SANE_STATUS_GOOD;
  if (o.d.type == SANE_TYPE_STRING) {
    const char* s = static_cast<const char*>(value);
    std::string text(s, strnlen(s, static_cast<std::size_t>(o.d.size)));
    EXPECT_LT(text.size(), static_cast<std::size_t>(o.d.size)) << "an unterminated text";
    if (!o.strings.empty() &&
        std::find(o.strings.begin(), o.strings.end(), text) == o.strings.end())
      return SANE_STATUS_INVAL;
    o.text = text;
    return SANE_STATUS_GOOD;
  }
  const auto* words = static_cast<const SANE_Word*>(value);
  // Every word is checked before one is copied, so a refused array leaves the old value whole.
  // Values outside the range are refused, not rounded: 1201 dpi fails against 50 to 1200.
  for (std::size_t i = 0; i < o.value.size(); ++i) {
    const SANE_Word w = words[i];
    if (o.d.constraint_type == SANE_CONSTRAINT_RANGE && (w < o.range.min || w > o.range.max))
      return SANE_STATUS_INVAL;
    // The search skips the length in front; otherwise 3 would pass as a depth for {3, 1, 8, 16}.
    if (o.d.constraint_type == SANE_CONSTRAINT_WORD_LIST &&
        std::find(o.words.begin() + 1, o.words.end(), w) == o.words.end())
      return SANE_STATUS_INVAL;
  }
  std::copy(words, words + o.value.size(), o.value.begin());
  return SANE_STATUS_GOOD;
}

SANE_Status FakeSane::getParameters(SANE_Handle handle, SANE_Parameters* parameters) {
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  // frame_ counts the frames started on this page, so the current one is at frame_ - 1 and 0 means
  // none yet.
  if (!page_ || frame_ == 0) return SANE_STATUS_INVAL;
  *parameters = page_->frames[frame_ - 1].params;
  return SANE_STATUS_GOOD;
}

SANE_Status FakeSane::start(SANE_Handle handle) {
  {
    // Cleared before the hook runs, so that a cancel arriving during the wait is still seen after
    // it. The lock ends with this block because cancel needs it while the start waits.
    std::lock_guard lock(mutex_);
    cancelRequested_ = false;
  }
  if (onStart) onStart();
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  calls.push_back("start");
  ++starts;
  // A start cancelled while it waited (for paper, say) ends so, as SANE's backends do.
  if (cancelRequested_) return SANE_STATUS_CANCELLED;
  // A new sheet is taken only when the current one has no frames left: with three frames, the
  // starts one to three stay on the page and the fourth takes the next. A cancelled start has
  // returned by now and leaves pages untouched.
  if (!page_ || frame_ >= page_->frames.size()) {
    page_.reset();
    if (pages.empty()) return emptyStatus;
    FakePage next = std::move(pages.front());
    pages.pop_front();
    // The sheet is already off the queue, so a jam is reported once and the next start goes on
    // with the sheet behind it. A sheet that starts well needs at least one frame.
    if (next.startStatus != SANE_STATUS_GOOD) return next.startStatus;
    page_ = std::move(next);
    frame_ = 0;
  }
  ++frame_;
  readPos_ = 0;
  // Every frame begins in blocking mode, so setIoMode has to be called again after each start.
  nonBlocking_ = false;
  frameStarted_ = true;
  idleLeft_ = page_->frames[frame_ - 1].idleReads;
  return SANE_STATUS_GOOD;
}

SANE_Status FakeSane::read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength,
                           SANE_Int* length) {
  if (onRead) onRead();
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  ++reads;
  *length = 0;
  if (!page_ || !frameStarted_) return SANE_STATUS_EOF;
  const FakeFrame& f = page_->frames[frame_ - 1];
  // An idle read answers GOOD with length 0. A positive count runs down to the data; a negative
  // one never does, so the device stays silent.
  if (nonBlocking_ && idleLeft_ != 0) {
    if (idleLeft_ > 0) --idleLeft_;
    return SANE_STATUS_GOOD;
  }
  std::size_t end = f.failAfter ? std::min(*f.failAfter, f.data.size()) : f.data.size();
  if (readPos_ >= end) {
    // With 192 bytes and failAfter 100, reads deliver 100 bytes and then failStatus, again on each
    // further read. A failAfter beyond the data has no effect, and the frame ends in EOF.
    if (f.failAfter && *f.failAfter <= f.data.size()) return f.failStatus;
    frameStarted_ = false;
    return SANE_STATUS_EOF;
  }
  // readLimit forces short reads, so a caller has to put lines together from pieces.
  std::size_t n = std::min({end - readPos_, static_cast<std::size_t>(maxLength), readLimit});
  std::memcpy(data, f.data.data() + readPos_, n);
  readPos_ += n;
  *length = static_cast<SANE_Int>(n);
  return SANE_STATUS_GOOD;
}

void FakeSane::cancel(SANE_Handle handle) {
  if (onCancel) onCancel();
  std::lock_guard lock(mutex_);
  cancelRequested_ = true;
  expectHandle(handle);
  calls.push_back("cancel");
  ++cancels;
  // The sheet being read is dropped with its remaining frames; those still in pages wait for the
  // next start.
  page_.reset();
  frameStarted_ = false;
}

SANE_Status FakeSane::setIoMode(SANE_Handle handle, SANE_Bool nonBlocking) {
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  EXPECT_TRUE(frameStarted_) << "the I/O mode is set only after a start";
  if (!nonBlockingSupported) return SANE_STATUS_UNSUPPORTED;
  nonBlocking_ = nonBlocking == SANE_TRUE;
  return SANE_STATUS_GOOD;
}

SANE_Status FakeSane::getSelectFd(SANE_Handle handle, SANE_Int* fd) {
  std::lock_guard lock(mutex_);
  expectHandle(handle);
  // A negative selectFd plays a backend without a descriptor to wait on, and fd is then left
  // unwritten.
  if (selectFd < 0) return SANE_STATUS_UNSUPPORTED;
  *fd = selectFd;
  return SANE_STATUS_GOOD;
}

}  // namespace fbtest
