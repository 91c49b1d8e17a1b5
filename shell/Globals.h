#pragma once
// Program-wide constants of Kolvane.
