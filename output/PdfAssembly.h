#pragma once
// PDF assembly: a PDF document built from the image files of a page folder, one page per
// image, each page as large in points as its image (the image's pixels at the resolution its
// file states, rounded up). JPEG files are embedded as they are; other images are stored
// losslessly. Entries that do not decode as an image are skipped.

#include <string>

#include "output/OutputServices.h"

// The one-page PDF: every decodable entry of `folder`, in listing order, written to
// `outFileName` as a saved file (output/FileWrite.h). 1 written, -2 not written, -1 an
// exception ("ShowNoMem", console line, event "--Crash--") or no page decoded (no file: a PDF
// without a page is no saved page).
int CreatePDF(OutputServices& services, const std::string& folder, const std::string& outFileName);

// The multi-page PDF: the entries of `folder` sorted by sortArray, written to the scratch
// file TmpImage.pdf (or to `outFile`, when not empty) when at least one page decoded. 1 written or
// the folder is empty, -2 not written, -1 an exception, kNoPageAssembled entries but none decoded.
int CreateMPDF(OutputServices& services, const std::string& folder);
int CreateMPDFTo(OutputServices& services, const std::string& folder, const std::string& outFile);
