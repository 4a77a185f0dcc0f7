% names = shard_call_files (S): the files in the folder of the data set S
% (nanomex_shard on octave-parallel) besides its blocks' (b1, b2, ...):
% what a call left there.
function names = shard_call_files (S)
  names = readdir (S.state.folder)';
  names = names(! ismember (names, {".", ".."}) & ! strncmp (names, "b", 1));
end
