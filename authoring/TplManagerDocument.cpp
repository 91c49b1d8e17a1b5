/*
 * Gives the document class the run-time creation its declaration asks for.
 */
#include "authoring/TplManagerDocument.h"

IMPLEMENT_DYNCREATE(CTplManagerDocument, CDocument)
