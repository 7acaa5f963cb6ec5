#pragma once
// A layer check fixture: the lowest layer.
