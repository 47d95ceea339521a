#pragma once
// The parts of a page file's path that the page list and the preview go by: the extension
// (compared exactly, so only "pdf" is a PDF file) and the base name shown in captions.

#include <string>

// The text after the last "." of the last path component ("" when there is none; a leading
// dot does not start an extension).
std::string pathExtension(const std::string& path);
// The last path component without its extension.
std::string baseNameOf(const std::string& path);
