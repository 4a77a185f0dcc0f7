function ok = nanomex_shard_reply(r, job)
%NANOMEX_SHARD_REPLY  Whether R is NANOMEX_SHARD_WORKER's reply to JOB.
%   OK = NANOMEX_SHARD_REPLY(R, JOB) is true when R carries the worker's
%   mark and JOB's data set and call: a worker set up for another function
%   (a parcellfun call in between) answers with something else, even when
%   that function returns its argument.
ok = isstruct(r) && isscalar(r) && isfield(r, 'reply') && strcmp(r.reply, 'nanomex_shard_worker') ...
     && isfield(r, 'token') && isfield(r, 'call') && strcmp(r.token, job.token) ...
     && strcmp(r.call, job.call);
end
