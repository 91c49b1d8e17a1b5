#pragma once
// Binds the sudoku engine, a shared library in the program folder, and turns what it
// generates into puzzle records.
#include <cstdint>
#include <filesystem>

#include "platform/DynamicLibrary.h"

struct tSUDOKU;

// The engine's exports. Generate hands out malloc'ed blocks that the caller frees: the
// solved grid (cellCount bytes, row by row) and givenCount 32-bit cell indexes.
using PFN_SUDOKU_GETSIZERANGE = void (*)(uint8_t* minBox, uint8_t* maxBox);
using PFN_SUDOKU_GENERATE = uint8_t (*)(uint8_t** solution, int cellCount, int32_t** givenIndexes, int* givenCount,
                                        uint8_t level);

class CSudokuManager {
 public:
  static constexpr const char* kEngineFile = "sudoku_engine.so";

  // The new manager becomes the single instance. The engine is looked for in `folder`,
  // the program folder when it is empty.
  explicit CSudokuManager(const std::filesystem::path& folder = {});
  virtual ~CSudokuManager();
  CSudokuManager(const CSudokuManager&) = delete;
  CSudokuManager& operator=(const CSudokuManager&) = delete;

  static CSudokuManager* GetInstance();

  bool LoadSettings() { return true; }
  bool SaveSettings() { return true; }
  // True when both exports are bound.
  bool LoadEngine();
  bool UnloadEngine();
  bool GetSizeRange(uint8_t* minBox, uint8_t* maxBox);
  // Fills the record (its cellCount must be 81 or 256) with a puzzle of the level. False,
  // and the record unchanged, when the engine is missing, fails or returns something that
  // is no complete, valid grid with given cells inside it.
  bool Generate(tSUDOKU* record, int level);

 private:
  std::filesystem::path m_enginePath;
  kv::DynamicLibrary m_module;
  PFN_SUDOKU_GETSIZERANGE m_pfnGetSizeRange = nullptr;
  PFN_SUDOKU_GENERATE m_pfnGenerate = nullptr;
};
