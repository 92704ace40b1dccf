#include "model/vcard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/vcard_mapping.h"
#include "platform/utf.h"

namespace teldora {
namespace {

using enum FieldKind;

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

// Typed numbers (TYPE parameters, or Apple's grouped labels) claim their
// kinds first; numbers without a type take what is left, in file order.
TEST(VCardRead, TelephoneKinds) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"BEGIN:VCARD\nVERSION:3.0\nTEL:1\nTEL;TYPE=CELL:2\nEND:VCARD\n", "||\nMobile=2\nHomeTel=1"},
      {"BEGIN:VCARD\nVERSION:3.0\nTEL:1\nTEL:2\nTEL;TYPE=HOME:3\nTEL;TYPE=WORK:4\nEND:VCARD\n",
       "||\nMobile=1\nBusinessTel=4\nHomeTel=3\nHome2Tel=2"},
      {"BEGIN:VCARD\nVERSION:3.0\n"
       "item1.TEL:1\nitem1.X-ABLabel:_$!<Mobile>!$_\n"
       "item2.TEL:2\nitem2.X-ABLabel:_$!<Main>!$_\n"
       "item3.TEL;type=pref:3\nitem3.X-ABLabel:_$!<Home>!$_\n"
       "item4.TEL:4\nitem4.X-ABLabel:_$!<Work>!$_\n"
       "item5.TEL:5\nitem5.X-ABLabel:_$!<HomeFAX>!$_\n"
       "item6.TEL:6\nitem6.X-ABLabel:_$!<WorkFAX>!$_\n"
       "item7.TEL:7\nitem7.X-ABLabel:_$!<Pager>!$_\n"
       "END:VCARD\n",
       "||\nMobile=1\nBusinessTel=4\nHomeTel=3\nCompanyMainTel=2\nBusinessFax=6\nHomeFax=5\nPagerNumber=7"},
      // The label comes after its number, groups ignore letter case, and an
      // untyped number written first does not take the iPhone's place.
      {"BEGIN:VCARD\nVERSION:3.0\nTEL:0\nITEM1.TEL:1\nitem1.X-ABLabel:_$!<iPhone>!$_\nEND:VCARD\n",
       "||\nMobile=1\nHomeTel=0"},
      // A label of the user's own is no type; one of another group counts
      // for nothing here.
      {"BEGIN:VCARD\nVERSION:3.0\nitem1.TEL:1\nitem1.X-ABLabel:Boat\nitem2.X-ABLabel:_$!<Work>!$_\n"
       "TEL;TYPE=CELL:2\nEND:VCARD\n",
       "||\nMobile=2\nHomeTel=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(field_dump(read_vcard(parse_vcard(c.text)).contact), c.expected);
  }
}

// Legacy 8-bit text without a CHARSET parameter: the charset the card names
// elsewhere, else UTF-8, else what detection finds.
TEST(VCardRead, TextWithoutCharset) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // Ukrainian in Windows-1251, declared on another property.
      {"BEGIN:VCARD\nVERSION:2.1\nN:\xD8\xE5\xE2\xF7\xE5\xED\xEA\xEE;\xD2\xE0\xF0\xE0\xF1\n"
       "ORG;CHARSET=WINDOWS-1251:\xCA\xE8\xBF\xE2\nEND:VCARD\n",
       "\xD0\xA2\xD0\xB0\xD1\x80\xD0\xB0\xD1\x81|\xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE|"
       "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2"},
      // Declared nowhere: a short Ukrainian name, and a longer one with its
      // organisation.
      {"BEGIN:VCARD\nVERSION:2.1\nN:\xD8\xE5\xE2\xF7\xE5\xED\xEA\xEE;\xD2\xE0\xF0\xE0\xF1;"
       "\xC3\xF0\xE8\xE3\xEE\xF0\xEE\xE2\xE8\xF7\nEND:VCARD\n",
       "\xD0\xA2\xD0\xB0\xD1\x80\xD0\xB0\xD1\x81|\xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE|\n"
       "MiddleName=\xD0\x93\xD1\x80\xD0\xB8\xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x87"},
      {"BEGIN:VCARD\nVERSION:3.0\nN:\xCA\xEE\xE2\xE0\xEB\xE5\xED\xEA\xEE;\xCE\xEB\xE5\xEA\xF1\xE0\xED\xE4\xF0\n"
       "ORG:\xCA\xE8\xBF\xE2\xF1\xFC\xEA\xE8\xE9 \xF3\xED\xB3\xE2\xE5\xF0\xF1\xE8\xF2\xE5\xF2\nEND:VCARD\n",
       "\xD0\x9E\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x81\xD0\xB0\xD0\xBD\xD0\xB4\xD1\x80|"
       "\xD0\x9A\xD0\xBE\xD0\xB2\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE|"
       "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB8\xD0\xB9 "
       "\xD1\x83\xD0\xBD\xD1\x96\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x82\xD0\xB5\xD1\x82"},
      // Greek in Windows-1253 (its capital alpha with tonos, 0xA2, is not
      // ISO-8859-7's).
      {"BEGIN:VCARD\nVERSION:2.1\nN:\xD0\xE1\xF0\xE1\xE4\xFC\xF0\xEF\xF5\xEB\xEF\xF2;\xA2\xED\xED\xE1\n"
       "ORG:\xC1\xE8\xDE\xED\xE1\nEND:VCARD\n",
       "\xCE\x86\xCE\xBD\xCE\xBD\xCE\xB1|"
       "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82|"
       "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"},
      // Valid UTF-8 stays UTF-8 beside a legacy line; Latin text stays Latin.
      {"BEGIN:VCARD\nVERSION:3.0\nN:\xD0\xA2\xD0\xB0\xD1\x80\xD0\xB0\xD1\x81;\nORG:Caf\xE9 M\xFCller\nEND:VCARD\n",
       "|\xD0\xA2\xD0\xB0\xD1\x80\xD0\xB0\xD1\x81|Caf\xC3\xA9 M\xC3\xBCller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(field_dump(read_vcard(parse_vcard(c.text)).contact), c.expected);
  }
}

// UTF-16 without a byte-order mark, in both byte orders.
TEST(VCardRead, Utf16WithoutByteOrderMark) {
  const std::u16string text =
      u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:\u0428\u0435\u0432\u0447\u0435\u043d\u043a\u043e;\u0422\u0430\u0440\u0430\u0441\r\n"
      u"TEL;TYPE=CELL:+380 44 1234567\r\nEND:VCARD\r\n";
  for (bool little_endian : {true, false}) {
    SCOPED_TRACE(little_endian ? "LE" : "BE");
    std::string bytes;
    for (char16_t c : text) {
      const char lo = char(c & 0xFF);
      const char hi = char(c >> 8);
      bytes += little_endian ? std::string{lo, hi} : std::string{hi, lo};
    }
    EXPECT_EQ(field_dump(read_vcard(parse_vcard(bytes)).contact),
              "\xD0\xA2\xD0\xB0\xD1\x80\xD0\xB0\xD1\x81|\xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE|"
              "\nMobile=+380 44 1234567");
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

std::string base64(const std::string& bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(table[(v >> shift) & 63]);
  }
  return out;
}

// Large values in each of their continued forms: a 2.1 base64 photo whose
// lines are not indented and end at a blank line (phones write megabytes of
// it), the same photo folded the 3.0 way, and a 2.1 quoted-printable note of
// soft line breaks. The value comes out whole, the property's byte range
// covers its block, and the properties after it are read.
TEST(VCardRead, LargeContinuedValues) {
  std::string image(57 * 110000, '\0');  // 57 bytes make a full line of 76: 8 MB of base64
  for (size_t i = 0; i < image.size(); ++i) image[i] = char((i * 2654435761u) >> 13);
  image[0] = char(0xFF);
  image[1] = char(0xD8);
  const std::string data = base64(image);
  std::string note_text;
  std::string note_qp;
  for (int i = 0; i < 100000; ++i) {
    note_text += "Caf\xC3\xA9 " + std::to_string(i) + " ";
    note_qp += "Caf=C3=A9 " + std::to_string(i) + " =\r\n";
  }
  struct Case {
    const char* name;
    std::string block;  // the property's lines
  };
  std::vector<Case> cases = {{"2.1 base64", "PHOTO;ENCODING=BASE64;JPEG:\r\n"},
                             {"3.0 folded", "PHOTO;ENCODING=b;TYPE=JPEG:"},
                             {"2.1 quoted-printable", "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:" + note_qp + "\r\n"}};
  for (size_t pos = 0; pos < data.size(); pos += 76) {
    cases[0].block += data.substr(pos, 76) + "\r\n";
    cases[1].block += (pos ? " " : "") + data.substr(pos, 76) + "\r\n";
  }
  cases[0].block += "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = "BEGIN:VCARD\r\nVERSION:" + std::string(c.name[0] == '3' ? "3.0" : "2.1") +
                             "\r\nN:Large;Ann\r\n";
    const VCardText card = parse_vcard(head + c.block + "EMAIL;INTERNET:ann@example.com\r\nEND:VCARD\r\n");
    ASSERT_EQ(card.properties.size(), 4u);
    const VCardProperty& big = card.properties[2];
    EXPECT_TRUE(big.valid);
    EXPECT_EQ(big.begin, head.size());
    EXPECT_EQ(big.end, head.size() + c.block.size());
    EXPECT_EQ(card.properties[3].name, "EMAIL");
    EXPECT_TRUE(card.properties[3].valid);
    if (big.name == "PHOTO") {
      EXPECT_EQ(big.value, data);
      std::string bytes;
      ASSERT_TRUE(vcard_photo(card, bytes));
      EXPECT_TRUE(bytes == image);  // not EXPECT_EQ: a failure would print megabytes
    } else {
      EXPECT_TRUE(vcard_decode(card, big) == from_utf8(note_text));
    }
  }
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
    if (kind == Mobile && card.properties[size_t(r.kind_index[to_int(kind)])].value.starts_with("tel:")) {
      // A tel: URI carries no blanks.
      edited.set_value(kind, u"+15550100\u00e4");
    }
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
  EXPECT_NE(updated.find("FN:Dr. John Q Roe Jr.\r\n"), std::string::npos) << updated;
  EXPECT_NE(updated.find("ORG:Acme;;Unit 7\r\n"), std::string::npos) << updated;
  EXPECT_EQ(updated.find("a@x"), std::string::npos) << updated;
  // The removed address takes its group's label with it.
  EXPECT_EQ(updated.find("X-ABLabel"), std::string::npos) << updated;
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

// One edit each; the written card has the lines it must have and lacks the
// ones it must not.
TEST(VCardUpdate, WrittenLines) {
  struct Case {
    const char* text;
    void (*edit)(Contact&);
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      // FN is rebuilt from all of N: prefix, middle names (a list), suffix.
      {"BEGIN:VCARD\nVERSION:3.0\nN:Doe;John;Richter,James;Dr.;Jr.\nFN:Dr. John Richter James Doe Jr.\nEND:VCARD\n",
       [](Contact& c) { c.first_name = u"Jon"; },
       {"N:Doe;Jon;Richter,James;Dr.;Jr.\n", "FN:Dr. Jon Richter James Doe Jr.\n"},
       {"Richter,James Doe"}},
      // A removed grouped number takes its label; a group that keeps another
      // property keeps its label, and other groups stay as they are.
      {"BEGIN:VCARD\nVERSION:3.0\nN:A;B\nitem1.TEL;TYPE=CELL:1\nitem1.X-ABLabel:_$!<Mobile>!$_\n"
       "item2.TEL;TYPE=HOME:2\nitem2.X-ABLabel:_$!<Home>!$_\nitem2.X-ABADR:de\n"
       "item3.EMAIL:a@x\nitem3.X-ABLabel:_$!<Other>!$_\nEND:VCARD\n",
       [](Contact& c) {
         c.set_value(Mobile, u"");
         c.set_value(HomeTel, u"");
       },
       {"item2.X-ABLabel:_$!<Home>!$_\nitem2.X-ABADR:de\nitem3.EMAIL:a@x\nitem3.X-ABLabel:_$!<Other>!$_\n"},
       {"item1.", "item2.TEL"}},
      // A 4.0 tel: URI has no blanks or visual separators.
      {"BEGIN:VCARD\nVERSION:4.0\nFN:A\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\nEND:VCARD\n",
       [](Contact& c) { c.set_value(Mobile, u"+49 (170) 123-45.67"); },
       {"TEL;VALUE=uri;TYPE=cell:tel:+491701234567\n"},
       {"+49 "}},
      // 4.0 e-mail gets no INTERNET type (a 3.0 one does).
      {"BEGIN:VCARD\nVERSION:4.0\nFN:A\nEND:VCARD\n", [](Contact& c) { c.set_value(Email1, u"a@x"); },
       {"EMAIL:a@x\n"},
       {"nternet", "NTERNET"}},
      {"BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD\n", [](Contact& c) { c.set_value(Email1, u"a@x"); },
       {"EMAIL;TYPE=INTERNET:a@x\n"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VCardText card = parse_vcard(c.text);
    Contact contact = read_vcard(card).contact;
    c.edit(contact);
    const std::string updated = update_vcard(card, contact);
    for (const std::string& line : c.present) EXPECT_NE(updated.find(line), std::string::npos) << updated;
    for (const std::string& text : c.absent) EXPECT_EQ(updated.find(text), std::string::npos) << updated;
  }
}

// Editing one name part of a Ukrainian Windows-1251 card: the other parts
// and the untouched lines read back as they were.
TEST(VCardUpdate, NameEditOnLegacyCharsetCard) {
  const char* const cards[] = {
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:\xD8\xE5\xE2\xF7\xE5\xED\xEA\xEE;\xD2\xE0\xF0\xE0\xF1;"
      "\xC3\xF0\xE8\xE3\xEE\xF0\xEE\xE2\xE8\xF7\r\nFN:\xD2\xE0\xF0\xE0\xF1 \xD8\xE5\xE2\xF7\xE5\xED\xEA\xEE\r\n"
      "ORG:\xCA\xE8\xBF\xE2\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xD8\xE5\xE2\xF7\xE5\xED\xEA\xEE;\xD2\xE0\xF0\xE0\xF1;"
      "\xC3\xF0\xE8\xE3\xEE\xF0\xEE\xE2\xE8\xF7\r\nORG;CHARSET=windows-1251:\xCA\xE8\xBF\xE2\r\n"
      "NOTE:\xB2\xED\xF8\xE0 \xED\xEE\xF2\xE0\xF2\xEA\xE0\r\nEND:VCARD\r\n",
  };
  for (const char* text : cards) {
    SCOPED_TRACE(text);
    VCardText card = parse_vcard(text);
    VCardReading r = read_vcard(card);
    Contact edited = r.contact;
    edited.first_name = u"\u0411\u043e\u0433\u0434\u0430\u043d";  // Богдан
    const std::string updated = update_vcard(card, edited);
    // ORG (and NOTE) keep their bytes.
    const VCardProperty& org = card.properties[size_t(r.org_index)];
    EXPECT_NE(updated.find(card.text.substr(org.begin, org.end - org.begin)), std::string::npos) << updated;
    VCardText again = parse_vcard(updated);
    EXPECT_EQ(field_dump(read_vcard(again).contact),
              "\xD0\x91\xD0\xBE\xD0\xB3\xD0\xB4\xD0\xB0\xD0\xBD|"
              "\xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE|\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2\n"
              "MiddleName=\xD0\x93\xD1\x80\xD0\xB8\xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x87")
        << updated;
  }
}

// REV and a missing UID come with a change, never with a read or an
// unchanged contact.
TEST(VCardUpdate, RevisionAndUid) {
  using namespace std::chrono;
  const std::string stamp = vcard_timestamp(sys_days{2026y / 1 / 18} + 8h + 47min + 56s);
  EXPECT_EQ(stamp, "20260118T084756Z");
  const VCardEdit edit{"new-uid", stamp};

  VCardText bare = parse_vcard("BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B\r\nEND:VCARD\r\n");
  Contact c = read_vcard(bare).contact;
  EXPECT_EQ(update_vcard(bare, c, edit), bare.text);
  c.set_value(JobTitle, u"Chef");
  std::string updated = update_vcard(bare, c, edit);
  EXPECT_NE(updated.find("REV:20260118T084756Z\r\n"), std::string::npos) << updated;
  EXPECT_EQ(read_vcard(parse_vcard(updated)).uid, "new-uid");

  VCardText stamped = parse_vcard(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:old\r\nREV;VALUE=timestamp:19990101T000000Z\r\nN:A;B\r\nEND:VCARD\r\n");
  c = read_vcard(stamped).contact;
  c.first_name = u"C";
  updated = update_vcard(stamped, c, edit);
  EXPECT_NE(updated.find("UID:old\r\nREV;VALUE=timestamp:20260118T084756Z\r\nN:A;C;;;\r\n"), std::string::npos)
      << updated;
  EXPECT_EQ(updated.find("new-uid"), std::string::npos) << updated;

  EXPECT_NE(new_vcard(c, "u", stamp).find("REV:20260118T084756Z\r\n"), std::string::npos);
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
