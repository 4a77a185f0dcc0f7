function reply = nanomex_shard_worker(job)
%NANOMEX_SHARD_WORKER  A job of a sharded data set in a worker of octave-parallel.
%   REPLY = NANOMEX_SHARD_WORKER(JOB) runs in a worker process; JOB and
%   REPLY cross the engine's pipes packed (NANOMEX_SHARD_PROTOCOL). Its blocks
%   live in the worker's global nanomex_shard_store, one field per data
%   set (JOB.token), holding the block numbers and each block's arrays.
%   JOB.op is
%     'load'     hold the blocks JOB.blocks (numbers), read from their
%                files in the data set's folder JOB.folder, in place of
%                what the worker held for the data set
%     'run'      call JOB.module on every block held, in the order held,
%                with the per-call arguments JOB.sent (or, when they
%                are large, those of the file of call JOB.args: the
%                arguments and the per-block function), for JOB.nout
%                results, then the per-block function if any; each
%                block's results go back in the reply when they are
%                small, else to their file of the call as soon as they
%                are computed, or, for a result joined side by side
%                (JOB.stride elements a block), to the call's joined
%                file at the block's place
%     'release'  drop the data set's blocks
%     'held'     say what the worker holds for the data set
%   Whatever the job, the worker makes the empty mark file of the job
%   (JOB.number the call, JOB.slot the job's place in it) when it is done, so that the caller, which waits on these marks with a time limit
%   and Ctrl-C, takes the reply only once it is there to take.
%   REPLY (see NANOMEX_SHARD_PROTOCOL) names the worker (reply =
%   'nanomex_shard_worker'), the data set, the call and the process (pid),
%   and REPLY.blocks the blocks the job answers for: for 'load' and 'held'
%   those held after the job, for 'release' those dropped, for 'run' those
%   computed. 'run' adds the first module error (identifier, message,
%   block), after which the worker computes no further block, and noRoom
%   when a result could not be written whole; unreadable names a file
%   that could not be read (empty when none); missing is true when the
%   worker holds nothing for the data set. Nothing is raised: an error in
%   a job would reach the caller as the engine's own failure, without its
%   identifier.
global nanomex_shard_store
job = nanomex_shard_protocol('unpack', job);
reply = nanomex_shard_protocol('reply', job);
reply.pid = getpid();
old = umask(77);
try
  if ~isstruct(nanomex_shard_store)
    nanomex_shard_store = struct();
  end
  have = isfield(nanomex_shard_store, job.token);
  if have
    held = nanomex_shard_store.(job.token);
  else
    held = struct('blocks', zeros(1, 0), 'data', {{}}, 'bytes', 0);
  end
  reply.missing = ~have && ~strcmp(job.op, 'load');
  switch job.op
    case 'load'
      held = struct('blocks', job.blocks, 'data', {cell(1, numel(job.blocks))}, 'bytes', 0);
      for k = 1:numel(job.blocks)
        [d, ok] = nanomex_shard_transport('read', block_file(job, job.blocks(k)));
        if ~ok
          reply.unreadable = sprintf('block %d', job.blocks(k));
          error('the file of block %d could not be read', job.blocks(k));
        end
        held.data{k} = d;
      end
      data = held.data;
      w = whos('data');
      held.bytes = w.bytes;
      nanomex_shard_store.(job.token) = held;
      reply.blocks = held.blocks;
      reply.bytes = held.bytes;
    case 'run'
      if have
        sent = job.sent;
        ok = true;
        if isempty(sent)
          [sent, ok] = nanomex_shard_transport('read', nanomex_shard_transport('file', job.folder, 'a', job.args));
        end
        if ~ok
          reply.unreadable = 'the call''s arguments';
          error('the call''s arguments could not be read');
        end
        for k = 1:numel(held.blocks)
          b = held.blocks(k);
          [result, err] = nanomex_shard_block(job.module, held.data{k}, sent.args, job.nout, sent.then);
          if ~isempty(err)
            err.block = b;
            reply.error = err;
            break;
          end
          w = whos('result');
          if job.stride > 0   % into the call's joined file, at the block's place
            column = cellfun(@(r) r(:), result, 'UniformOutput', false);
            if ~nanomex_shard_transport('write at', nanomex_shard_transport('file', job.folder, 'o', job.args), ...
                                        job.header + 8 * (b - 1) * job.stride, vertcat(column{:}))
              reply.noRoom = true;
              break;
            end
            reply.carried{end + 1} = {};
          elseif w.bytes <= nanomex_shard_transport('carried')
            reply.carried{end + 1} = result;   % small: in the reply
          elseif nanomex_shard_transport('write', result_file(job, b), result)
            reply.carried{end + 1} = {};
          else
            reply.noRoom = true;
            break;
          end
          reply.blocks(end + 1) = b;
        end
      end
    case 'release'
      if have
        reply.blocks = held.blocks;
        nanomex_shard_store = rmfield(nanomex_shard_store, job.token);
      end
    case 'held'
      reply.blocks = held.blocks;
      reply.bytes = held.bytes;
  end
catch e
  reply.error = struct('identifier', 'nanomex:internal', 'message', ...
                       sprintf('nanomex_shard_worker: %s job failed: %s', job.op, e.message), 'block', 0);
end
umask(old);
nanomex_shard_transport('mark', nanomex_shard_transport('file', job.folder, 'd', job.number, job.slot));
reply = nanomex_shard_protocol('pack', reply);
end

function f = block_file(job, b)
f = nanomex_shard_transport('file', job.folder, 'b', b);
end

function f = result_file(job, b)
f = nanomex_shard_transport('file', job.folder, 'r', job.number, b);
end
