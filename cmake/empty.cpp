// Stands in for the sources of a layer whose folders are still empty.
