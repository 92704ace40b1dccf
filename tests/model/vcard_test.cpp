#include "model/vcard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/vcard_mapping.h"
#include "platform/utf.h"

namespace teldora {
namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string corpus(const std::string& name) {
  return read_bytes(std::string(TELDORA_TESTDATA_DIR) + "/vcards/" + name);
}

std::string field_dump(const Contact& c) {
  std::string out = to_utf8(c.first_name) + "|" + to_utf8(c.last_name) + "|" + to_utf8(c.company);
  // In kind order, as the reader delivers them.
  for (int kind = 0; kind < kFieldKindCount; ++kind) {
    if (const ContactField* f = c.field(FieldKind(kind))) {
      out += "\n" + to_utf8(field_kind_name(f->kind)) + "=" + to_utf8(f->value);
    }
  }
  return out;
}

// Cards of other programs, and what Teldora makes of them.
TEST(VCardRead, CorpusCards) {
  struct Case {
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"ezvcard--John_Doe_IPHONE.vcf",
       "John|Doe|IBM\nMobile=905-555-1234\nBusinessTel=905-777-1234\nHomeTel=905-666-1234\n"
       "Home2Tel=905-222-1234\nEmail1=john.doe@ibm.com\nWebPage=http://www.ibm.com\n"
       "MiddleName=Richter,James\nSuffix=Sr.\nNickName=Johny\nDepartment=Accounting\n"
       "JobTitle=Money Counter\nBusinessFax=905-999-1234\nHomeFax=905-888-1234\n"
       "PagerNumber=905-111-1234"},
      {"gammu--quoted-printable-normal.vcf",
       "|Bc. Zden\xC4\x9Bk \xC5\xBD\xC3\xA1k|\nMobile=444444444\nBusinessTel=555555555\n"
       "Email1=zdenek.zak@dicr.cz"},
      {"eds--sorted-5.vcf", "First Name|b\xC3\xA4" "d|\nHomeTel=049-2459-4393\nEmail1=james@brown.com"},
      {"apple-ccs--FCBA0FA3-00B2-4C95-B4EC-4CCC4843F8B1.vcf",
       "Saeko|Kawado|Snow Leopard\nBusinessTel=777-777-7777\nEmail1=snowleopard@example.com"},
      {"folkerkinzel--v3Utf16Bom.vcf",
       "Folker|Kinzel|\nMobile=0123-45678\nEmail1=email1@wumms.de\nEmail2=email2@folker-kinzel.de\n"
       "WebPage=www.folker-kinzel.de"},
      {"eds--name-only.vcf", nullptr},
      {"apple-ccs--home_bad-addressbook-1.vcf", "||"},
      {"folkerkinzel--Empty.vcf", "||"},
      {"eds--libebook-vcard-7.vcf", "||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VCardText card = parse_vcard(corpus(c.file));
    VCardReading r = read_vcard(card);
    if (c.expected) {
      EXPECT_EQ(field_dump(r.contact), c.expected);
    } else {
      // A card with only FN shows it as the first name.
      EXPECT_FALSE(r.contact.first_name.empty());
      EXPECT_TRUE(r.contact.last_name.empty());
    }
  }
}

TEST(VCardRead, CharsetsEscapesAndFolding) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // 2.1 quoted-printable with a soft line break inside a UTF-8 sequence.
      {"BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=BD=C3=\r\n"
       "=A1k;Jan\r\nEND:VCARD\r\n",
       "Jan|\xC5\xBD\xC3\xA1k|"},
      // A fold in the middle of a multi-byte character.
      {"BEGIN:VCARD\nVERSION:3.0\nN:\xD0\x9F\xD0\n \xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2;\xD0\x98\xD0\xB2"
       "\xD0\xB0\xD0\xBD\nEND:VCARD\n",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD|\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2|"},
      // Escapes of 3.0: comma, semicolon inside a component, backslash.
      {"BEGIN:VCARD\nVERSION:3.0\nN:O\\;Neil;Ann\\, Jr\nORG:A\\\\B;Sales\nEND:VCARD\n",
       "Ann, Jr|O;Neil|A\\B\nDepartment=Sales"},
      // 2.1 escapes only ';'.
      {"BEGIN:VCARD\nVERSION:2.1\nN:A\\,B;C\\;D\nEND:VCARD\n", "C;D|A\\,B|"},
      // Windows-1252 bytes without a charset; Latin-1 named.
      {"BEGIN:VCARD\nVERSION:2.1\nN:M\xFCller;J\xF6rg\nORG;CHARSET=ISO-8859-1:Caf\xE9\nEND:VCARD\n",
       "J\xC3\xB6rg|M\xC3\xBCller|Caf\xC3\xA9"},
      // Groups, quoted parameters with ':' and ';', bare 2.1 types, tel: URIs.
      {"BEGIN:VCARD\nVERSION:4.0\nitem1.TEL;TYPE=\"cell,voice\";X-X=\"a:b;c\":tel:+49 1\n"
       "TEL;VALUE=uri;TYPE=work:tel:+49-2\nEND:VCARD\n",
       "||\nMobile=+49 1\nBusinessTel=+49-2"},
      {"BEGIN:VCARD\nVERSION:2.1\nTEL;PREF;CELL:1\nTEL;HOME;FAX:2\nTEL;CAR:3\nTEL;VOICE:4\nEND:VCARD\n",
       "||\nMobile=1\nHomeTel=4\nCarTel=3\nHomeFax=2"},
      // Combining accents come out composed.
      {"BEGIN:VCARD\nVERSION:3.0\nN:Jose\xCC\x81;\nEND:VCARD\n", "|Jos\xC3\xA9|"},
      // Nested cards do not leak into the outer one.
      {"BEGIN:VCARD\nVERSION:2.1\nN:Outer;\nAGENT:\nBEGIN:VCARD\nN:Inner;\nTEL;CELL:9\nEND:VCARD\n"
       "TEL;CELL:1\nEND:VCARD\n",
       "|Outer|\nMobile=1"},
      // Broken lines are skipped, the rest is read.
      {"BEGIN:VCARD\nVERSION:3.0\ngarbage line\nTEL;TYPE=\"unclosed:5\n;;:\nEMAIL:a@b\nEND:VCARD\n",
       "||\nMobile=5\nEmail1=a@b"},
      // A file cut off inside a property name.
      {"BEGIN:VCARD\nVERSION:3.0\nN:Cut;Off\nTE", "Off|Cut|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(field_dump(read_vcard(parse_vcard(c.text)).contact), c.expected);
  }
}

TEST(VCardRead, PhotoForms) {
  struct Case {
    const char* file;
    bool has_photo;
    unsigned char first_byte;
  };
  const Case cases[] = {
      {"ezvcard--John_Doe_IPHONE.vcf", true, 0xFF},
      {"thunderbird--v4-uri-png.vcf", true, 0x89},
      {"thunderbird--v3-binary-png.vcf", true, 0x89},
      {"radicale--contact_photo_with_data_uri_v4.vcf", true, 0x89},
      {"virginity--support21.vcf", true, 0xFF},
      {"eds--name-only.vcf", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes;
    EXPECT_EQ(vcard_photo(parse_vcard(corpus(c.file)), bytes), c.has_photo);
    if (c.has_photo) {
      ASSERT_FALSE(bytes.empty());
      EXPECT_EQ((unsigned char)bytes[0], c.first_byte);
    }
  }
  std::string bytes;
  EXPECT_FALSE(vcard_photo(
      parse_vcard("BEGIN:VCARD\nVERSION:4.0\nPHOTO:https://example.com/a.jpg\nEND:VCARD\n"), bytes));
}

// Every property of the original except `skip` appears, byte for byte and in
// order, in the updated text.
void expect_kept(const VCardText& before, const std::string& after, int skip) {
  size_t from = 0;
  for (size_t i = 0; i < before.properties.size(); ++i) {
    if (int(i) == skip) continue;
    const VCardProperty& p = before.properties[i];
    std::string raw = before.text.substr(p.begin, p.end - p.begin);
    size_t at = after.find(raw, from);
    ASSERT_NE(at, std::string::npos) << "lost: " << raw;
    from = at + raw.size();
  }
}

// Load, change one field, write, read again: the change is there and every
// other property is as it was.
TEST(VCardUpdate, CorpusRoundTrip) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TELDORA_TESTDATA_DIR) + "/vcards")) {
    if (entry.path().extension() == ".vcf") files.push_back(entry.path().filename().string());
  }
  ASSERT_GT(files.size(), 50u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    VCardText card = parse_vcard(corpus(file));
    VCardReading r = read_vcard(card);

    // Change a field the card has (the mobile or first e-mail), else add one.
    Contact edited = r.contact;
    FieldKind kind = edited.field(FieldKind::Mobile)   ? FieldKind::Mobile
                     : edited.field(FieldKind::Email1) ? FieldKind::Email1
                                                       : FieldKind::JobTitle;
    edited.set_value(kind, u"+1 555 0100 \u00e4");
    std::string updated = update_vcard(card, edited);
    expect_kept(card, updated, r.kind_index[to_int(kind)]);
    VCardReading again = read_vcard(parse_vcard(updated));
    EXPECT_EQ(field_dump(again.contact), field_dump(edited));
    EXPECT_EQ(again.uid, r.uid);

    // Writing an unchanged contact changes nothing.
    EXPECT_EQ(update_vcard(card, r.contact), card.text);
  }
}

TEST(VCardUpdate, EditsOfEveryKind) {
  const std::string original =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nN:Doe;John;Q;Dr.;Jr.\r\nFN:Dr. John Q Doe Jr.\r\n"
      "ORG:Acme;Labs;Unit 7\r\nitem1.EMAIL;TYPE=INTERNET:a@x\r\nitem1.X-ABLabel:work\r\n"
      "EMAIL:b@x\r\nTEL;TYPE=CELL:1\r\nX-CUSTOM;P=1:keep\r\nADR:;;Street;City;;;\r\nEND:VCARD\r\n";
  VCardText card = parse_vcard(original);
  Contact c = read_vcard(card).contact;

  c.last_name = u"Roe";
  c.set_value(FieldKind::Email1, u"");       // emptied: property removed
  c.set_value(FieldKind::Department, u"");   // ORG keeps its other units
  c.set_value(FieldKind::HomeTel, u"22");    // new property
  c.set_value(FieldKind::NickName, u"J, the ;one");
  std::string updated = update_vcard(card, c);

  EXPECT_NE(updated.find("N:Roe;John;Q;Dr.;Jr.\r\n"), std::string::npos) << updated;
  EXPECT_NE(updated.find("FN:John Q Roe Jr.\r\n"), std::string::npos) << updated;
  EXPECT_NE(updated.find("ORG:Acme;;Unit 7\r\n"), std::string::npos) << updated;
  EXPECT_EQ(updated.find("a@x"), std::string::npos) << updated;
  EXPECT_NE(updated.find("item1.X-ABLabel:work\r\n"), std::string::npos);
  EXPECT_NE(updated.find("TEL;TYPE=HOME,VOICE:22\r\nNICKNAME:J\\, the \\;one\r\nEND:VCARD\r\n"),
            std::string::npos)
      << updated;
  EXPECT_NE(updated.find("X-CUSTOM;P=1:keep\r\nADR:;;Street;City;;;\r\n"), std::string::npos);

  Contact back = read_vcard(parse_vcard(updated)).contact;
  EXPECT_EQ(back.last_name, u"Roe");
  EXPECT_EQ(back.value(FieldKind::HomeTel), u"22");
  EXPECT_EQ(back.value(FieldKind::NickName), u"J, the ;one");
  EXPECT_EQ(back.value(FieldKind::Department), u"");
  // The second address moves up to Email1: addresses are taken in order.
  EXPECT_EQ(back.value(FieldKind::Email1), u"b@x");
  EXPECT_EQ(back.value(FieldKind::Email2), u"");
}

TEST(VCardUpdate, Version21WritesItsOwnSyntax) {
  VCardText card = parse_vcard("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Old;\r\nEND:VCARD\r\n");
  Contact c = read_vcard(card).contact;
  c.last_name = u"\u017d\u00e1k";
  c.set_value(FieldKind::Mobile, u"5");
  std::string updated = update_vcard(card, c);
  EXPECT_NE(updated.find("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=BD=C3=A1k;;;;\r\n"),
            std::string::npos)
      << updated;
  EXPECT_NE(updated.find("TEL;CELL:5\r\n"), std::string::npos) << updated;
  EXPECT_EQ(field_dump(read_vcard(parse_vcard(updated)).contact), field_dump(c));
}

TEST(VCardUpdate, NewCardAndLongLines) {
  Contact c;
  c.first_name = u"Anna";
  c.company = u"K\u00f6rber";
  c.set_value(FieldKind::WebPage, u"https://example.com/" + std::u16string(100, u'\u00e9'));
  std::string text = new_vcard(c, "1234-uid");
  EXPECT_EQ(text.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\n", 0), 0u);
  EXPECT_NE(text.find("UID:1234-uid\r\n"), std::string::npos);
  EXPECT_NE(text.find("FN:Anna\r\n"), std::string::npos);
  // Folded at 75 bytes, never inside a UTF-8 sequence.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 75u);
    if (end > start) {
      EXPECT_NE((unsigned char)text[end - 1] & 0xC0, 0xC0);
    }
    start = end + 2;
  }
  VCardReading r = read_vcard(parse_vcard(text));
  EXPECT_EQ(r.uid, "1234-uid");
  EXPECT_EQ(field_dump(r.contact), field_dump(c));
}

TEST(VCardUpdate, PhotoReplaceAndRemove) {
  VCardText card = parse_vcard(corpus("ezvcard--John_Doe_IPHONE.vcf"));
  const std::string png = "\x89PNG\r\n\x1a\nrest of the file";
  std::string with = set_vcard_photo(card, png);
  std::string bytes;
  ASSERT_TRUE(vcard_photo(parse_vcard(with), bytes));
  EXPECT_EQ(bytes, png);
  EXPECT_NE(with.find("PHOTO;ENCODING=b;TYPE=PNG:"), std::string::npos);
  std::string without = set_vcard_photo(parse_vcard(with), "");
  EXPECT_FALSE(vcard_photo(parse_vcard(without), bytes));
  EXPECT_EQ(field_dump(read_vcard(parse_vcard(without)).contact),
            field_dump(read_vcard(card).contact));
}

}  // namespace
}  // namespace teldora
