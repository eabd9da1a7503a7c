#include "pgraphic/formats/exif.h"

#include <algorithm>
#include <cstring>

#include "pgraphic/byte_order.h"

namespace pg {

namespace {

constexpr std::uint16_t TagOrientation = 274;
constexpr std::uint16_t TagExifIfd = 34665;
constexpr std::uint16_t TagPixelXDimension = 40962;
constexpr std::uint16_t TagPixelYDimension = 40963;
constexpr std::uint16_t TypeShort = 3, TypeLong = 4, TypeIfd = 13;
constexpr std::size_t EntrySize = 12;

// A view of the block in its byte order. Offsets come from the data, so every access is
// checked in 64-bit arithmetic before it happens.
class TExifView {
public:
  TExifView(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {
    if (Size < 8) return;
    if (Data[0] == 'I' && Data[1] == 'I') FBigEndian = false;
    else if (Data[0] == 'M' && Data[1] == 'M') FBigEndian = true;
    else return;
    FValid = U16(2) == 42;
  }

  bool Valid() const { return FValid; }
  bool BigEndian() const { return FBigEndian; }
  bool Fits(std::uint64_t Offset, std::uint64_t Count) const { return Offset <= FSize && Count <= FSize - Offset; }
  std::uint16_t U16(std::size_t Offset) const { return FBigEndian ? GetBE16(FData + Offset) : GetLE16(FData + Offset); }
  std::uint32_t U32(std::size_t Offset) const { return FBigEndian ? GetBE32(FData + Offset) : GetLE32(FData + Offset); }

  // The directory at Offset: where its entries start and how many there are, with the
  // next-directory offset behind them inside the block; nullopt when it does not fit.
  struct TIfd {
    std::size_t Entries, Count;
    std::size_t NextOffsetAt() const { return Entries + Count * EntrySize; }
  };
  std::optional<TIfd> Ifd(std::uint64_t Offset) const {
    if (Offset < 8 || !Fits(Offset, 2)) return std::nullopt;
    const std::size_t Count = U16(static_cast<std::size_t>(Offset));
    if (!Fits(Offset + 2, Count * EntrySize + 4)) return std::nullopt;
    return TIfd{static_cast<std::size_t>(Offset) + 2, Count};
  }
  std::optional<TIfd> FirstIfd() const { return FValid ? Ifd(U32(4)) : std::nullopt; }

  // Offset of the first entry with Tag in the directory, if any.
  std::optional<std::size_t> Find(const TIfd& D, std::uint16_t Tag) const {
    for (std::size_t i = 0; i < D.Count; ++i) {
      const std::size_t At = D.Entries + i * EntrySize;
      if (U16(At) == Tag) return At;
    }
    return std::nullopt;
  }

  // A single SHORT or LONG held in the entry itself.
  std::optional<std::uint32_t> InlineNumber(std::size_t At) const {
    if (U32(At + 4) != 1) return std::nullopt;
    switch (U16(At + 2)) {
      case TypeShort: return U16(At + 8);
      case TypeLong: return U32(At + 8);
      default: return std::nullopt;
    }
  }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  bool FBigEndian = false;
  bool FValid = false;
};

std::optional<int> OrientationOf(const std::uint8_t* Data, std::size_t Size) {
  const TExifView V(Data, Size);
  const auto D = V.FirstIfd();
  if (!D) return std::nullopt;
  const auto At = V.Find(*D, TagOrientation);
  if (!At) return std::nullopt;
  const auto Value = V.InlineNumber(*At);
  if (!Value || *Value < 1 || *Value > 8) return std::nullopt;
  return static_cast<int>(*Value);
}

}  // namespace

std::optional<int> ExifOrientation(const std::vector<std::uint8_t>& Exif) { return OrientationOf(Exif.data(), Exif.size()); }

std::vector<std::uint8_t> ExifForResult(const std::vector<std::uint8_t>& Exif, int Width, int Height, int Orientation) {
  const TExifView V(Exif.data(), Exif.size());
  const auto D = V.FirstIfd();
  if (!D || Width < 0 || Height < 0) return {};

  std::vector<std::uint8_t> Out = Exif;
  const bool BE = V.BigEndian();
  const auto Put16 = [&](std::size_t At, std::uint32_t Value) { BE ? PutBE16(Out.data() + At, Value) : PutLE16(Out.data() + At, Value); };
  const auto Put32 = [&](std::size_t At, std::uint32_t Value) { BE ? PutBE32(Out.data() + At, Value) : PutLE32(Out.data() + At, Value); };
  // A single number written over an entry: SHORT while it fits, LONG otherwise; the
  // value field holds either, so no other data moves.
  const auto PutNumber = [&](std::size_t At, std::uint32_t Value) {
    const bool Short = Value <= 0xFFFF && V.U16(At + 2) == TypeShort;
    Put16(At + 2, Short ? TypeShort : TypeLong);
    Put32(At + 4, 1);
    Put32(At + 8, 0);
    Short ? Put16(At + 8, Value) : Put32(At + 8, Value);
  };

  if (const auto At = V.Find(*D, TagOrientation)) {
    if (!V.InlineNumber(*At)) return {};
    PutNumber(*At, Orientation >= 1 && Orientation <= 8 ? static_cast<std::uint32_t>(Orientation) : 1);
  }
  if (const auto At = V.Find(*D, TagExifIfd)) {
    const std::uint16_t Type = V.U16(*At + 2);
    if ((Type != TypeLong && Type != TypeIfd) || V.U32(*At + 4) != 1) return {};
    const std::uint32_t Offset = V.U32(*At + 8);
    const auto Sub = V.Ifd(Offset);
    // A sub-directory overlapping the first one would let the edits below overwrite it.
    if (!Sub || (Sub->Entries - 2 < D->NextOffsetAt() + 4 && D->Entries - 2 < Sub->NextOffsetAt() + 4)) return {};
    for (const auto& [Tag, Value] : {std::pair{TagPixelXDimension, Width}, std::pair{TagPixelYDimension, Height}}) {
      const auto E = V.Find(*Sub, Tag);
      if (!E) continue;
      if (!V.InlineNumber(*E)) return {};
      PutNumber(*E, static_cast<std::uint32_t>(Value));
    }
  }
  // The thumbnail shows the picture as stored, not the result: it goes.
  Put32(D->NextOffsetAt(), 0);
  return Out;
}

std::optional<int> JpegExifOrientation(TStream& Stream) {
  constexpr std::size_t Window = 64 * 1024;
  std::vector<std::uint8_t> Head(Window);
  std::size_t Size = 0;
  try {
    const std::int64_t Start = Stream.GetPosition();
    Size = Stream.Read(Head.data(), Head.size());
    Stream.SetPosition(Start);
  } catch (const EPixelGraphic&) {
    return std::nullopt;
  }
  const std::uint8_t* P = Head.data();
  if (Size < 4 || P[0] != 0xFF || P[1] != 0xD8) return std::nullopt;
  std::size_t At = 2;
  while (At + 4 <= Size) {
    if (P[At] != 0xFF) return std::nullopt;
    const std::uint8_t Marker = P[At + 1];
    if (Marker == 0xFF) {  // fill byte before a marker
      ++At;
      continue;
    }
    if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {  // markers without length
      At += 2;
      continue;
    }
    // Start of scan or end of image: the APP segments are all behind.
    if (Marker == 0xDA || Marker == 0xD9) return std::nullopt;
    const std::size_t Length = GetBE16(P + At + 2);
    if (Length < 2) return std::nullopt;
    const std::size_t Body = At + 4;
    const std::size_t BodyEnd = std::min(At + 2 + Length, Size);
    static constexpr std::uint8_t ExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (Marker == 0xE1 && BodyEnd >= Body + sizeof ExifId && std::memcmp(P + Body, ExifId, sizeof ExifId) == 0)
      return OrientationOf(P + Body + sizeof ExifId, BodyEnd - Body - sizeof ExifId);
    At += 2 + Length;
  }
  return std::nullopt;
}

}  // namespace pg
