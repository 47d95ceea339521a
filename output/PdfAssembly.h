#pragma once
// PDF assembly: a PDF document built from the image files of a page folder, one page per
// image, each page as large in points as its image (the image's pixels at the resolution its
// file states, rounded up). JPEG files are embedded as they are; other images are stored
// losslessly. Entries that do not decode as an image are skipped.

#include <string>

#include "output/OutputServices.h"

// The one-page PDF: every decodable entry of `folder`, in listing order, written to
// `outFileName` (also when no page decoded). 1 written, -2 not written, -1 an exception
// ("ShowNoMem", console line, event "--Crash--").
int CreatePDF(OutputServices& services, const std::string& folder, const std::string& outFileName);

// The multi-page PDF: the entries of `folder` sorted by sortArray, written to the scratch
// file TmpImage.pdf when at least one page decoded. 1 written or nothing to write, -2 not
// written, -1 an exception.
int CreateMPDF(OutputServices& services, const std::string& folder);
