/*
 * Writes album items into an in-memory archive and reads them back into fresh objects, checking
 * which fields survive and which keep the receiver's own value. Store collects the bytes of one
 * write, and a second CArchive over those bytes does the reading. The plain form, the form with
 * text and writing by object pointer are covered, and the last test expects kv::ArchiveError for
 * shortened or overlong input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "albums/FontItems.h"
#include "albums/TextAlbum.h"
#include "platform/Archive.h"

namespace {

// The inner block ends the archive's life before the return, so nothing writes to the string once
// it is handed out.
std::string Store(const std::function<void(CArchive&)>& write) {
  std::string bytes;
  {
    CArchive ar(&bytes);
    write(ar);
  }
  return bytes;
}

TEST(ItemArchiveTest, TextItemsKeepUrlTitleAndRelativeFlag) {
  CTextKVObj text;
  text.SetUrl("\\gruesse\\geburtstag.txt");
  text.SetTitle("Zum Geburtstag");
  text.SetRelativePath(true);
  text.SetText("Alles Gute!");
  const std::string bytes = Store([&](CArchive& ar) { text.Serialize(ar); });
  CTextKVObj back;
  back.SetText("bleibt");
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetUrl(), text.GetUrl());
  EXPECT_EQ(back.GetTitle(), "Zum Geburtstag");
  EXPECT_TRUE(back.IsRelativePath());
  // The plain form neither carries the text nor clears the receiver's own.
  EXPECT_EQ(back.GetText(), "bleibt");
  EXPECT_EQ(in.BytesLeft(), 0u);

  // Only the value 1 sets the flag.
  for (int32_t flag : {0, 2, -1}) {
    // Built by hand in the order Serialize reads: url, title, then a 32-bit flag.
    const std::string other = Store([&](CArchive& ar) { ar << std::string("u") << std::string("t") << flag; });
    CTextKVObj item;
    // Starts as true, so a false afterwards can only come from the value read.
    item.SetRelativePath(true);
    CArchive ar(other);
    item.Serialize(ar);
    EXPECT_FALSE(item.IsRelativePath()) << flag;
  }

  // The text form carries the text with line feeds and umlauts.
  text.SetText("Frohe Weihnachten\nund ein gutes neues Jahr, liebe Gr\xC3\xBC\xC3\x9F" "e");
  // The literal above is split before its last letter because a hex escape swallows every hex
  // digit after it, and e is one.
  const std::string withText = Store([&](CArchive& ar) { text.SerializeWithText(ar, nullptr); });
  CTextKVObj full;
  CArchive ar(withText);
  full.SerializeWithText(ar, nullptr);
  EXPECT_EQ(full.GetText(), text.GetText());
  EXPECT_EQ(full.GetTitle(), text.GetTitle());
}

TEST(ItemArchiveTest, FontAndColourItemsRoundTripByRuntimeClass) {
  CFontKVObj font("Liberation Serif");
  font.SetTitle("Liberation Serif");
  CColorKVObj colour(0x0000FF);
  colour.SetTitle("Rot");
  colour.SetColorName("Rot");
  CKVObj base;
  base.SetTitle("nicht gespeichert");
  const std::string bytes = Store([&](CArchive& ar) { ar << &font << &colour << &base; });
  CArchive in(bytes);
  CObject* read[3] = {};
  in >> read[0] >> read[1] >> read[2];
  // Reading creates the objects and leaves them to the caller. They get owners before the ASSERT
  // below, which would otherwise leak them by returning early.
  std::unique_ptr<CObject> owned[3] = {std::unique_ptr<CObject>(read[0]), std::unique_ptr<CObject>(read[1]),
                                       std::unique_ptr<CObject>(read[2])};
  auto* f = dynamic_cast<CFontKVObj*>(read[0]);
  auto* c = dynamic_cast<CColorKVObj*>(read[1]);
  auto* b = dynamic_cast<CKVObj*>(read[2]);
  ASSERT_TRUE(f && c && b);
  EXPECT_EQ(f->GetUrl(), "Liberation Serif");
  EXPECT_EQ(f->GetTitle(), "Liberation Serif");
  EXPECT_EQ(c->GetTitle(), "Rot");
  // Colour and colour name are no part of the archive form.
  EXPECT_EQ(c->GetColor(), 0u);
  EXPECT_EQ(c->GetColorName(), "");
  EXPECT_EQ(b->GetTitle(), "");
  // The cast to CKVObj would also succeed for a derived item, so the class name proves the exact
  // type.
  EXPECT_EQ(std::string(b->GetRuntimeClass()->m_lpszClassName), "CKVObj");
}

TEST(ItemArchiveTest, DamagedArchivesAreRefusedWithoutOverreading) {
  CTextKVObj text;
  text.SetUrl("\\a.txt");
  text.SetTitle("Titel");
  text.SetText("Ein Text");
  const std::string bytes = Store([&](CArchive& ar) { text.SerializeWithText(ar, nullptr); });
  // Every cut of the archive is refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string part = bytes.substr(0, cut);
    CArchive ar(part);
    CTextKVObj item;
    EXPECT_THROW(item.SerializeWithText(ar, nullptr), kv::ArchiveError) << cut;
  }
  // A string that claims more bytes than remain.
  const std::string huge = std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x7F", 7) + "abc";
  // Only three bytes follow the seven-byte prefix. They are appended separately because a, b and c
  // would extend the last hex escape.
  CArchive ar(huge);
  CFontKVObj font;
  EXPECT_THROW(font.Serialize(ar), kv::ArchiveError);
}

}  // namespace
