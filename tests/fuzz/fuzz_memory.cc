// The memory file as read: any bytes, as a file damaged, cut short, or written by another hand
// may hold. Records are bounded, an appended one counts only when whole, a rewrite reads back as
// what it kept, and finding the records that hold a word costs work linear in the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"
#include "search/jump_memory.h"
#include "search/memory_records.h"

namespace {

using dirhop::fuzz::ByteReader;
using dirhop::fuzz::require;

// A text of records drawn from the input: whole, cut, overlong, bare NULs, stray bytes.
std::string memoryText(ByteReader& in) {
  std::string text;
  for (std::size_t n = in.pick(40); n > 0; --n) {
    switch (in.pick(6)) {
      case 0:
        text += dirhop::appendedVisit(in.pick(100),
                                      "/" + in.text(12, std::string_view("ab/T\0 +=", 8)));
        break;
      case 1:
        text += dirhop::memoryRecord('=', 1 + in.pick(9), in.pick(100), "/" + in.text(12, "ab/"));
        break;
      case 2:  // cut short
        text += dirhop::appendedVisit(1, "/" + in.text(12, "ab/")).substr(0, 1 + in.pick(8));
        break;
      case 3:  // overlong
        text +=
            '\0' + dirhop::memoryRecord(
                       '+', 1, 1, "/" + std::string(dirhop::kMostPathBytes + in.pick(3) - 2, 'a'));
        break;
      default:
        text += in.text(6, std::string_view("+=#1 /a\0", 8));
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::string word = in.text(4, "abt*");
  const std::string text = memoryText(in);

  std::string_view rest = text;
  dirhop::MemoryRecord record;
  for (dirhop::RecordRead r; (r = dirhop::nextRecord(rest, record)) != dirhop::RecordRead::kEnd;) {
    if (r != dirhop::RecordRead::kRecord) continue;
    require(!record.path.empty() && record.path.size() < dirhop::kMostPathBytes,
            "a record's path is empty or longer than a path may be");
    require(!dirhop::appendedKind(record.kind) || rest.empty() || rest[0] == '\0',
            "an appended record counts whose NUL is the next one's");
  }

  bool damaged = false;
  std::vector<dirhop::Remembered> kept = dirhop::rememberedIn(text, 0, damaged);
  std::string rewritten = dirhop::compactedMemory(kept, 100);
  std::vector<dirhop::Remembered> again = dirhop::rememberedIn(rewritten, 0, damaged);
  require(!damaged, "a rewrite reads back as damaged");
  require(again.size() == kept.size(), "a rewrite does not keep every directory");

  if (!word.empty() && word[0] != '*') {
    std::size_t looked = 0;
    dirhop::forEachHolding(
        text, word, '/',
        [&](std::string_view one) {
          require(one.data() >= text.data() && one.data() + one.size() <= text.data() + text.size(),
                  "a record handed out lies outside the text");
          require(one.find('\0') != std::string_view::npos, "a record handed out has no NUL");
        },
        &looked);
    require(looked <= 3 * text.size() + 1, "finding the records that hold a word is not linear");
  }
  return 0;
}
