#include "search/listing_record.h"

#include <algorithm>
#include <functional>

namespace dirhop {
namespace {

// What one index entry costs besides its bytes: the node of the map and its bucket.
constexpr std::size_t kIndexEntryBytes = 64;

constexpr std::size_t kHeaderBytes = 4;

// Where an entry's kind is kept: a look at a link records what it found there.
void recordKind(std::string& bytes, std::size_t at, EntryKind found) {
  if (found == EntryKind::kDirectory || found == EntryKind::kOther) {
    bytes[at] = static_cast<char>(found);
  }
}

}  // namespace

std::size_t IdentityHash::operator()(const DirectoryIdentity& id) const noexcept {
  return std::hash<std::uint64_t>{}(id.file * 0x9E3779B97F4A7C15ull ^ id.volume);
}

// Passes a listing on to the sink and keeps its entries.
class ListingRecord::Keeper final : public ListingSink, public EntryResolver {
 public:
  Keeper(std::string& bytes, std::size_t most, ListingSink& sink)
      : bytes_(bytes), most_(most), sink_(sink) {}

  void entry(std::string_view name, EntryKind kind, EntryResolver& resolver) override {
    keep(name, kind, false, resolver);
    sink_.entry(name, kind, *this);
  }
  void hiddenEntry(std::string_view name, EntryKind kind, EntryResolver& resolver) override {
    keep(name, kind, true, resolver);
    sink_.hiddenEntry(name, kind, *this);
  }
  EntryKind resolve(std::string_view name) override {
    EntryKind found = inner_->resolve(name);
    if (kindAt_ != std::string::npos) recordKind(bytes_, kindAt_, found);
    return found;
  }

  bool overflowed = false;

 private:
  void keep(std::string_view name, EntryKind kind, bool hidden, EntryResolver& resolver) {
    inner_ = &resolver;
    kindAt_ = std::string::npos;
    if (kind == EntryKind::kOther || overflowed) return;
    if (bytes_.size() + kHeaderBytes + name.size() > most_ || name.size() > 0xFFFF) {
      overflowed = true;
      return;
    }
    kindAt_ = bytes_.size();
    bytes_ += static_cast<char>(kind);
    bytes_ += static_cast<char>(hidden ? 1 : 0);
    bytes_ += static_cast<char>(name.size() & 0xFF);
    bytes_ += static_cast<char>(name.size() >> 8);
    bytes_ += name;
  }

  std::string& bytes_;
  std::size_t most_;
  ListingSink& sink_;
  EntryResolver* inner_ = nullptr;
  std::size_t kindAt_ = std::string::npos;  // of the entry being delivered, when kept
};

// Asks the file system about a link the record holds unresolved, and records the answer.
class ListingRecord::Replayer final : public EntryResolver {
 public:
  Replayer(FileSystem& fs, std::string& bytes) : fs_(fs), bytes_(bytes) {}
  EntryKind resolve(std::string_view name) override {
    EntryKind found = fs_.resolveEntry(name);
    recordKind(bytes_, kindAt, found);
    return found;
  }
  std::size_t kindAt = 0;

 private:
  FileSystem& fs_;
  std::string& bytes_;
};

void ListingRecord::reset(bool on) {
  on_ = on;
  full_ = false;
  replayed_ = false;
  bytes_.clear();
  index_.clear();
  // At once, so that growing never copies: pages not written cost nothing.
  if (on) bytes_.reserve(kMostListingRecordBytes);
}

Listing ListingRecord::list(FileSystem& fs, ListingSink& sink, const DirectoryIdentity* id) {
  replayed_ = false;
  if (!on_) return fs.listCurrent(sink);
  DirectoryIdentity asked;
  if (id == nullptr && fs.currentIdentity(asked)) id = &asked;
  if (id == nullptr) return fs.listCurrent(sink);
  if (auto it = index_.find(*id); it != index_.end()) {
    replayed_ = true;
    Replayer replayer(fs, bytes_);
    for (std::size_t at = it->second.begin; at < it->second.end;) {
      auto kind = static_cast<EntryKind>(bytes_[at]);
      bool hidden = bytes_[at + 1] != 0;
      std::size_t length = static_cast<unsigned char>(bytes_[at + 2]) |
                           static_cast<std::size_t>(static_cast<unsigned char>(bytes_[at + 3]))
                               << 8;
      // A copy: a look at a link may record its answer in the bytes.
      std::string name = bytes_.substr(at + kHeaderBytes, length);
      replayer.kindAt = at;
      at += kHeaderBytes + length;
      if (hidden) {
        sink.hiddenEntry(name, kind, replayer);
      } else {
        sink.entry(name, kind, replayer);
      }
    }
    return Listing::kListed;
  }
  if (full_) return fs.listCurrent(sink);
  std::size_t begin = bytes_.size();
  std::size_t most = kMostListingRecordBytes -
                     std::min(kMostListingRecordBytes, (index_.size() + 1) * kIndexEntryBytes);
  Keeper keeper(bytes_, most, sink);
  Listing listing = fs.listCurrent(keeper);
  if (keeper.overflowed) full_ = true;
  if (listing != Listing::kListed || keeper.overflowed) {
    bytes_.resize(begin);
    return listing;
  }
  index_.emplace(*id, Span{begin, bytes_.size()});
  return listing;
}

}  // namespace dirhop
