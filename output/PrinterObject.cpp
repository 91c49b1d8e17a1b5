/*
 * Gives print targets their shared defaults: stretch mode and capability queries go to the
 * target's device context and answer -1 while there is none.
 */
#include "output/PrinterObject.h"

CPrinterObject::~CPrinterObject() = default;

int CPrinterObject::SetAbortProc(AbortProc) { return 0; }

int CPrinterObject::SetStretchBltMode(int mode) { return m_pDC ? m_pDC->SetStretchBltMode(mode) : -1; }

int CPrinterObject::GetDeviceCaps(int index) { return m_pDC ? m_pDC->GetDeviceCaps(index) : -1; }

void CPrinterObject::Copy(const CPrinterObject&) {}
