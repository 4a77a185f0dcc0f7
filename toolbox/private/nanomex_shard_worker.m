function reply = nanomex_shard_worker(job)
%NANOMEX_SHARD_WORKER  A job of NANOMEX_SHARD in a worker of octave-parallel.
%   REPLY = NANOMEX_SHARD_WORKER(JOB) runs in a worker process. Its blocks
%   live in the worker's global nanomex_shard_store, one field per data
%   set (JOB.token, unique to one NANOMEX_SHARD), holding the block numbers
%   and each block's per-sample arrays. JOB.op is
%     'load'     keep the blocks JOB.blocks (numbers) with their arrays
%                JOB.data (a cell, one cell of arrays per block), after
%                those the worker holds for the token already
%     'run'      call JOB.module on every block held, in the order held,
%                with the per-call arguments in the folder JOB.folder,
%                for JOB.nout results, and save each block's results in
%                that folder as soon as they are computed (the files are
%                named by NANOMEX_SHARD_FILE); a second 'run' job of the
%                same call (JOB.call) on the same worker computes nothing
%     'release'  drop the token's blocks
%     'held'     say what the worker holds for the token
%   REPLY always says it is one (reply = 'nanomex_shard_worker', a field no
%   job has, so that a function that returns its argument is not taken
%   for this one), names the token, the call and the process (pid), and
%   REPLY.blocks the blocks the job answers for: for 'load' and 'held'
%   those the worker holds for the token after the job, for 'release'
%   those it dropped, for 'run' those it computed (none for the second job
%   of a call). 'run' adds the first module error (identifier, message,
%   block), after which the worker computes no further block; missing is true when
%   the worker holds nothing for the token; seconds is the time 'run' took
%   in the worker. Nothing is raised: an error in a job
%   would reach the caller as the engine's own failure, without its
%   identifier.
global nanomex_shard_store
reply = struct('reply', 'nanomex_shard_worker', 'token', job.token, 'call', job.call, ...
               'pid', getpid(), 'blocks', zeros(1, 0), 'error', [], ...
               'missing', false, 'bytes', 0, 'seconds', 0);
started = tic();
try
  if ~isstruct(nanomex_shard_store)
    nanomex_shard_store = struct();
  end
  have = isfield(nanomex_shard_store, job.token);
  if have
    held = nanomex_shard_store.(job.token);
  else
    held = struct('blocks', zeros(1, 0), 'data', {{}}, 'bytes', 0, 'call', '');
  end
  switch job.op
    case 'load'
      data = job.data;
      w = whos('data');
      held.blocks = [held.blocks, job.blocks];
      held.data = [held.data, data];
      held.bytes = held.bytes + w.bytes;
      nanomex_shard_store.(job.token) = held;
      reply.blocks = held.blocks;
      reply.bytes = held.bytes;
    case 'run'
      reply.missing = ~have;
      if ~have || strcmp(held.call, job.call)
        return;
      end
      reply.blocks = held.blocks;
      nanomex_shard_store.(job.token).call = job.call;
      got = load('-binary', nanomex_shard_file(job.folder, 'args'));
      for k = 1:numel(held.blocks)
        [result, err] = nanomex_shard_block(job.module, held.data{k}, got.args, job.nout);
        if ~isempty(err)
          err.block = held.blocks(k);
          reply.error = err;
          return;
        end
        save('-binary', nanomex_shard_file(job.folder, held.blocks(k)), 'result');
      end
      reply.seconds = toc(started);
    case 'release'
      reply.missing = ~have;
      if have
        reply.blocks = held.blocks;
        nanomex_shard_store = rmfield(nanomex_shard_store, job.token);
      end
    case 'held'
      reply.missing = ~have;
      reply.blocks = held.blocks;
      reply.bytes = held.bytes;
  end
catch e
  reply.error = struct('identifier', 'nanomex:internal', 'message', ...
                       sprintf('nanomex_shard_worker: %s job failed: %s', job.op, e.message), 'block', 0);
end
end
