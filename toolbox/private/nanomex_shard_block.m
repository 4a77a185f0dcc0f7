function [out, err] = nanomex_shard_block(module, data, args, nout, then)
%NANOMEX_SHARD_BLOCK  One module call on one block of a sharded data set.
%   [OUT, ERR] = NANOMEX_SHARD_BLOCK(MODULE, DATA, ARGS, NOUT, THEN) calls
%   MODULE (through its form, NANOMEX_SHARD_FORMS) on the block's
%   per-sample arrays DATA and the per-call arguments ARGS, asking for NOUT
%   results, and returns them in the cell OUT. THEN, when not empty, is a
%   function handle applied to those results (THEN(R1, ..., RNOUT)): OUT
%   is then its one result alone. An error is not raised: ERR is then a
%   struct with the error's identifier and message and OUT is empty; ERR
%   is empty otherwise. Every engine (serially, parfor, the workers of
%   octave-parallel) and the caller's check of a call on no sample make
%   their module calls through this function, so that all make the same.
out = {};
err = [];
try
  form = nanomex_shard_forms(module);
  if isempty(form)
    error('nanomex:internal', 'nanomex_shard_block: %s has no sharded form', module);
  end
  res = form.run(data, args, nout);
  if nargin >= 5 && ~isempty(then)
    res = {then(res{:})};
  end
  out = res;
catch e
  err = struct('identifier', e.identifier, 'message', e.message);
end
end
