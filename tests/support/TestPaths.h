#pragma once
// Where the checkout and its build tree lie. The folders are compiled into one small
// generated file, not into the tests' compile lines, so that a clone in another folder
// compiles nothing but that file again.
#include <filesystem>
#include <string>

namespace kv::test {

// The checkout's root folder.
const std::filesystem::path& SourceDir();
// The staged program folder of the build tree (programs, plug-ins and data).
const std::filesystem::path& BinDir();
// The tests' fixtures in the checkout.
const std::filesystem::path& Fixtures();
// The stand-ins for the sudoku engine, one folder per behaviour.
const std::filesystem::path& SudokuStubs();
// The misbehaving effect plug-ins for the tests of the effect host.
const std::filesystem::path& EffectStubs();
// The image plug-ins that misbehave, for the tests of the plug-in host.
const std::filesystem::path& PluginStubs();
// The German locale made for the tests, empty when the machine could not make it.
const std::filesystem::path& TestLocales();
// The large and hostile picture files the build writes once for every test program
// (tests/support/MakePictureFixtures.cpp), by their names in tests/support/HostilePictures.h
// and LargePictures.h.
const std::filesystem::path& PictureFixtures();
// The picture file `name` of PictureFixtures() linked into `folder` (copied where no link can
// be made), for a test whose program writes beside the file it reads; false when it failed.
bool LinkPictureFixture(const std::string& name, const std::filesystem::path& folder);

}  // namespace kv::test
