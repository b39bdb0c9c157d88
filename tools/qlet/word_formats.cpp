/*
 * Writes the recognised words of pictures as TSV, hOCR or JSON. wordDocument picks the format and
 * returns its fixed texts together with a function that writes one picture. The three page
 * functions take the same path: OutRows yields the lines, blocksOf groups them into blocks and
 * paragraphs, and factsOf gives the text, face, size and colour of a word. The groups point into
 * the vector of rows, so each page function keeps that vector alive and unchanged while it walks
 * them.
 */
#include "tools/qlet/word_formats.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "capture/general/format.h"
#include "capture/patterns/qsize.h"
#include "capture/recognition/out_text.h"
#include "capture/recognition/out_words.h"
#include "tools/qlet/utf8_text.h"

// The 15 columns must stay in the order in which tsvRow writes them.
const char kTsvHeader[] =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\tfont\tsize\tcolour\n";

namespace {

// The smallest box around both: (0, 0, 10, 10) and (5, 5, 20, 8) give (0, 0, 20, 10).
QOutRect unite(const QOutRect& a, const QOutRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

struct Paragraph {
  QOutRect box;
  // Not owned: these point into the rows given to blocksOf.
  std::vector<const OutRow*> lines;
};

struct Block {
  QOutRect box;
  std::vector<Paragraph> paragraphs;
};

// Groups the rows in one pass. A gap of two or more empty lines opens a block, and a change of
// paragraph number opens a paragraph. No rows give no blocks. The caller must keep `rows` as long
// as the result is in use.
std::vector<Block> blocksOf(const std::vector<OutRow>& rows) {
  std::vector<Block> blocks;
  const OutRow* previous = nullptr;
  for (const OutRow& row : rows) {
    // The first row always opens a block, whatever is above it, so blocks.back() below has
    // something to return.
    if (!previous || row.emptyLinesAbove >= 2) blocks.push_back({row.box, {}});
    Block& block = blocks.back();
    // The test for an empty block comes first: it covers the first row, where `previous` is still
    // null, and it starts a new paragraph after a gap even if the paragraph number stays the same.
    if (block.paragraphs.empty() || row.paragraph != previous->paragraph) block.paragraphs.push_back({row.box, {}});
    Paragraph& paragraph = block.paragraphs.back();
    paragraph.lines.push_back(&row);
    // Boxes start as the box of their first row and grow with each further one.
    paragraph.box = unite(paragraph.box, row.box);
    block.box = unite(block.box, row.box);
    previous = &row;
  }
  return blocks;
}

// What the formats write of a word, all text in UTF-8.
struct WordFacts {
  std::string text;
  std::string face;
  std::string size;  // sizeText of the size code
  std::string colour;  // #RRGGBB
  int halfPoints = 0;  // the size in half points (rtfHalfPoints), 0 for no size
};

// Face, size and colour are those of the word's first character, even if later ones differ.
// `word.first` must be a valid index into `records`.
WordFacts factsOf(std::span<const QOutChar> records, const OutWord& word, const FaceNameOf& faceNames) {
  const QOutChar& first = records[word.first];
  WordFacts facts;
  // The recognised characters are single bytes of code page 1252, so each is converted on its own.
  for (char c : WordText(records, word)) facts.text += Cp1252ToUtf8(static_cast<std::uint8_t>(c));
  // A face name may come in either encoding, hence utf8Text and not the bytewise conversion.
  facts.face = utf8Text(faceNames(first.fontNumber));
  facts.size = sizeText(first.sizeCode);
  // The mask keeps the text at six digits if higher bits are set.
  facts.colour = qlet::Format("#%06X", first.colour & 0xFFFFFFu);
  facts.halfPoints = first.sizeCode ? rtfHalfPoints(first.sizeCode) : 0;
  return facts;
}

// The numbers of the current block, paragraph, line and word: from 1 within their parent.
struct Numbers {
  int block = 0, paragraph = 0, line = 0, word = 0;
};

// A tab or line end inside a value would shift the columns or split the row, so each becomes a
// space.
std::string tsvField(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

// Pass null as `word` for the levels above a word: the confidence is then -1 and the last four
// columns stay empty. A word always gets confidence 100.
std::string tsvRow(int level, int page, const Numbers& n, const QOutRect& box, const WordFacts* word) {
  std::string row = qlet::Format("%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t", level, page, n.block, n.paragraph,
                                 n.line, n.word, +box.left, +box.top, box.right - box.left, box.bottom - box.top,
                                 word ? 100 : -1);
  if (word) row += tsvField(word->text) + "\t" + tsvField(word->face) + "\t" + word->size + "\t" + word->colour;
  else row += "\t\t\t";
  return row + "\n";
}

// Writes each level before its children: 1 page, 2 block, 3 paragraph, 4 line, 5 word. Numbers
// below the current level are 0.
std::string tsvPage(const PictureWords& picture, const FaceNameOf& faceNames) {
  const std::vector<OutRow> rows = OutRows(picture.records);
  const int page = picture.pageNumber;
  std::string out = tsvRow(1, page, {}, {0, 0, picture.width, picture.height}, nullptr);
  Numbers n;
  for (const Block& block : blocksOf(rows)) {
    // Stepping one level sets those below it back to 0, so the first word of the second block is
    // numbered 2, 1, 1, 1.
    n = {n.block + 1, 0, 0, 0};
    out += tsvRow(2, page, n, block.box, nullptr);
    for (const Paragraph& paragraph : block.paragraphs) {
      n = {n.block, n.paragraph + 1, 0, 0};
      out += tsvRow(3, page, n, paragraph.box, nullptr);
      for (const OutRow* line : paragraph.lines) {
        n = {n.block, n.paragraph, n.line + 1, 0};
        out += tsvRow(4, page, n, line->box, nullptr);
        for (const OutWord& word : line->words) {
          ++n.word;
          const WordFacts facts = factsOf(picture.records, word, faceNames);
          out += tsvRow(5, page, n, word.box, &facts);
        }
      }
    }
  }
  return out;
}

// XML text: the five markup characters as references; control characters that XML cannot
// hold become U+FFFD, tab and line ends references (attribute values would fold them).
std::string xmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // The cast is needed where char is signed: the bytes of a UTF-8 sequence would be negative
        // there and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) out += "\xEF\xBF\xBD";
        else out += c;
    }
  }
  return out;
}

// hOCR wants the right and bottom edges, where the TSV and JSON give width and height.
std::string bboxOf(const QOutRect& box) {
  return qlet::Format("bbox %d %d %d %d", +box.left, +box.top, +box.right, +box.bottom);
}

// Points from half points: "10", "7.5".
std::string pointsText(int halfPoints) {
  // 15 half points give "7.5" and 20 give "10".
  return halfPoints % 2 ? qlet::Format("%d.5", halfPoints / 2) : qlet::Format("%d", halfPoints / 2);
}

const char kHocrHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
    "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
    " <head>\n"
    "  <title></title>\n"
    "  <meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>\n"
    "  <meta name='ocr-system' content='qlet'/>\n"
    "  <meta name='ocr-capabilities' content='ocr_page ocr_carea ocr_par ocr_line ocrx_word ocrp_wconf ocrp_font'/>\n"
    " </head>\n"
    " <body>\n";
// Closes the two elements that kHocrHead leaves open; the pages go between them.
const char kHocrTail[] = " </body>\n</html>\n";

// Ids count across the page, as page_1, block_1_2, word_1_17.
std::string hocrPage(const PictureWords& picture, const FaceNameOf& faceNames) {
  const std::vector<OutRow> rows = OutRows(picture.records);
  const int page = picture.pageNumber;
  // ppageno counts from 0, hence page - 1. The title stands in single quotes and the image name in
  // double quotes inside it, so xmlText has to escape both kinds.
  std::string out = qlet::Format("  <div class='ocr_page' id='page_%d' title='image \"%s\"; bbox 0 0 %d %d; ppageno %d'>\n",
                                 page, xmlText(utf8Text(picture.image)), picture.width, picture.height, page - 1);
  // Never set back within the page, unlike in tsvPage: an id must be unique, and the page number
  // in front keeps those of different pages apart.
  Numbers n;
  for (const Block& block : blocksOf(rows)) {
    out += qlet::Format("   <div class='ocr_carea' id='block_%d_%d' title='%s'>\n", page, ++n.block, bboxOf(block.box));
    for (const Paragraph& paragraph : block.paragraphs) {
      out += qlet::Format("    <p class='ocr_par' id='par_%d_%d' title='%s'>\n", page, ++n.paragraph,
                          bboxOf(paragraph.box));
      for (const OutRow* line : paragraph.lines) {
        out += qlet::Format("     <span class='ocr_line' id='line_%d_%d' title='%s'>", page, ++n.line, bboxOf(line->box));
        for (const OutWord& word : line->words) {
          const WordFacts facts = factsOf(picture.records, word, faceNames);
          std::string title = bboxOf(word.box) + "; x_wconf 100; x_font \"" + xmlText(facts.face) + "\"";
          // A word without a size gets no x_fsize at all, not a size of 0.
          if (facts.halfPoints) title += "; x_fsize " + pointsText(facts.halfPoints);
          // The line break before each word is the white space that separates it from the one
          // before.
          out += qlet::Format("\n      <span class='ocrx_word' id='word_%d_%d' title='%s'>", page, ++n.word, title);
          out += xmlText(facts.text) + "</span>";
        }
        out += "\n     </span>\n";
      }
      out += "    </p>\n";
    }
    out += "   </div>\n";
  }
  return out + "  </div>\n";
}

// A JSON string: quotes, backslash and control characters escaped; the text is UTF-8.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += qlet::Format("\\u%04X", unsigned(static_cast<unsigned char>(c)));
        else out += c;
    }
  }
  return out + "\"";
}

// Members without braces, for the caller to set among the others of an object.
std::string jsonBox(const QOutRect& box) {
  return qlet::Format("\"left\": %d, \"top\": %d, \"width\": %d, \"height\": %d", +box.left, +box.top,
                      box.right - box.left, box.bottom - box.top);
}

// One object a picture; its levels nest as arrays ("blocks", "paragraphs", "lines", "words")
// whose objects carry the TSV's names.
std::string jsonPage(const PictureWords& picture, const FaceNameOf& faceNames) {
  const std::vector<OutRow> rows = OutRows(picture.records);
  std::string out = "{\"image\": " + jsonString(utf8Text(picture.image)) +
                    qlet::Format(", \"page_num\": %d, %s, \"blocks\": [", picture.pageNumber,
                                 jsonBox({0, 0, picture.width, picture.height}));
  // Holds the numbers last written: 0 means that no sibling has come yet, which decides the comma,
  // and the next number is one more.
  Numbers n;
  for (const Block& block : blocksOf(rows)) {
    out += qlet::Format("%s\n {\"block_num\": %d, %s, \"paragraphs\": [", n.block ? "," : "", n.block + 1,
                        jsonBox(block.box));
    // Only after the text above, which still needs the old count for its comma and number.
    n = {n.block + 1, 0, 0, 0};
    for (const Paragraph& paragraph : block.paragraphs) {
      out += qlet::Format("%s\n  {\"par_num\": %d, %s, \"lines\": [", n.paragraph ? "," : "", n.paragraph + 1,
                          jsonBox(paragraph.box));
      n = {n.block, n.paragraph + 1, 0, 0};
      for (const OutRow* line : paragraph.lines) {
        out += qlet::Format("%s\n   {\"line_num\": %d, %s, \"words\": [", n.line ? "," : "", n.line + 1,
                            jsonBox(line->box));
        n = {n.block, n.paragraph, n.line + 1, 0};
        for (const OutWord& word : line->words) {
          const WordFacts facts = factsOf(picture.records, word, faceNames);
          out += qlet::Format("%s\n    {\"word_num\": %d, %s, \"conf\": 100, \"text\": ", n.word ? "," : "",
                              n.word + 1, jsonBox(word.box));
          out += jsonString(facts.text) + ", \"font\": " + jsonString(facts.face) + ", \"size\": " +
                 jsonString(facts.size) + ", \"colour\": " + jsonString(facts.colour) + "}";
          // Last, because both the comma and word_num are taken from the count before this word.
          ++n.word;
        }
        out += "]}";
      }
      out += "]}";
    }
    // Closes the paragraphs array and the block object, the reverse of how they were opened.
    out += "]}";
  }
  // Ends the blocks array and the picture's object; in a batch the separator follows on a new
  // line.
  return out + "]}\n";
}

}  // namespace

// The first three texts of the result are what comes before, between and after the pictures. The
// returned page function owns its copy of `faceNames`, so it does not depend on this call's
// parameter.
WordDocument wordDocument(WordFormat format, bool batch, FaceNameOf faceNames) {
  using Page = std::string (*)(const PictureWords&, const FaceNameOf&);
  const auto pageWith = [&faceNames](Page page) {
    // Moves `faceNames` out of the parameter, so pageWith may run only once a call; each path
    // below returns right after using it.
    return [page, faceNames = std::move(faceNames)](const PictureWords& picture) { return page(picture, faceNames); };
  };
  switch (format) {
    case WordFormat::kTsv: return {kTsvHeader, "", "", pageWith(&tsvPage)};
    case WordFormat::kHocr: return {kHocrHead, "", kHocrTail, pageWith(&hocrPage)};
    case WordFormat::kJson: break;
  }
  // Several JSON objects need an array around them and commas between them to be one document; a
  // single picture stays a plain object. The other two formats ignore `batch`.
  if (batch) return {"[\n", ",\n", "]\n", pageWith(&jsonPage)};
  return {"", "", "", pageWith(&jsonPage)};
}
