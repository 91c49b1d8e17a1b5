#pragma once
// The texts of the print targets and the page mapping.
constexpr unsigned kIdsPaperNotSupported = 31369;
constexpr unsigned kIdsReadResolutionFailed = 391;
constexpr unsigned kIdsReadPapersFailed = 392;
constexpr unsigned kIdsPdfPrinterName = 572;
constexpr unsigned kIdsPdfDriverName = 573;
constexpr unsigned kIdsPdfFileFilter = 558;
constexpr unsigned kIdsImageFilePrinterName = 640;
constexpr unsigned kIdsWriteJpgFailedPrint = 31507;
constexpr unsigned kIdsFileNotFound = 31304;
constexpr unsigned kIdsNoPdfReader = 138;
constexpr unsigned kIdsPortrait = 31520;
constexpr unsigned kIdsRenderingSide = 62000;
constexpr unsigned kIdsPrintingCards = 62001;
constexpr unsigned kIdsPrintListOtherFormat = 31392;
constexpr unsigned kIdsPrintJobFailed = 62090;
constexpr unsigned kIdsObjectsInUnprintableMargin = 62091;
// The sides of a sheet as the editor names them.
constexpr unsigned kIdsFrontSide = 62092;
constexpr unsigned kIdsBackSide = 62093;

#include "foundation/StringHelpers.h"
