#pragma once

// The word formats of qlet recognize, for scripts: Tesseract's TSV with three columns of our
// own, hOCR and JSON. Each describes a picture as page, blocks, paragraphs, lines and words
// with their boxes in picture pixels, and every word with its text, face, size and colour.
//
// Layout: a block is a run of rows that no two empty lines part (a gap of two or more empty
// lines starts a new block); paragraphs are those of OutRows, lines its rows, words its words.
// Numbers count from 1 within their parent, as Tesseract's TSV does. Every word the engine
// prints is verified, so its confidence is 100. A word's face, size and colour are those of its
// first character; its size is the size code's text (sizeText: points such as "10" or "7.5",
// a raster cell as "WIDTHxHEIGHT" in pixels).
//
// Text: the characters are code page 1252 and are written in UTF-8; paths and face names are
// written as UTF-8 where they are valid UTF-8 and taken as code page 1252 where they are not,
// so that every document is well-formed whatever bytes a name holds.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "capture/recognition/out_char.h"

// The face name of a font number (empty for a number the table does not hold).
using FaceNameOf = std::function<std::string(std::uint16_t fontNumber)>;

// One recognised picture. The records must outlive the value.
struct PictureWords {
  std::string image;  // its path, as the user gave it
  int width = 0;      // in pixels
  int height = 0;
  int pageNumber = 1;  // its place in the batch, from 1
  std::span<const QOutChar> records;
};

enum class WordFormat { kTsv, kHocr, kJson };

// A document of one or more pictures: the head, then each page (joined by the separator), then
// the tail. A batch as one document: TSV writes its header once and numbers the pages; hOCR
// writes one ocr_page a picture; JSON writes one object a picture, in an array when `batch`.
struct WordDocument {
  std::string head;
  std::string separator;
  std::string tail;
  std::function<std::string(const PictureWords&)> page;
};
// The document keeps the look-up (and whatever table it refers to must outlive it).
WordDocument wordDocument(WordFormat format, bool batch, FaceNameOf faceNames);

// The exact header line of the TSV form, with its line end.
extern const char kTsvHeader[];
