function f = nanomex_shard_file(folder, what)
%NANOMEX_SHARD_FILE  A file of a sharded call in its data set's folder.
%   F = NANOMEX_SHARD_FILE(FOLDER, 'args') is the file of a call's
%   per-call arguments (the variable args); F = NANOMEX_SHARD_FILE(FOLDER,
%   B) that of block B's results (the variable result). The caller and
%   the workers name the files through this function alone.
if isnumeric(what)
  what = sprintf('%d', what);
end
f = [folder, filesep(), what];   % fullfile costs 0.2 ms a call
end
